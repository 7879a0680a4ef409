// The real audio engine on real files: SDL2_mixer in the audio helper, under
// SDL's dummy audio driver, whose device consumes sound in step with the wall
// clock. Only the order of readings is checked, never how fast they move.
#include "playback/helper_audio_engine.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString fixture(const char* name) {
    return QStringLiteral(CORVANE_FIXTURES "/") + QLatin1String(name);
}

} // namespace

class TestAudioHelper : public QObject {
    Q_OBJECT

    HelperAudioEngine engine{CORVANE_AUDIO_HELPER};

    void add_fixtures() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<qint64>("end_ms"); // where the decoder says the music ends
        QTest::newRow("wav") << fixture("tone.wav") << qint64(1000);
        QTest::newRow("mp3") << fixture("tone.mp3") << qint64(1152);
        QTest::newRow("ogg") << fixture("tone.ogg") << qint64(1000);
    }

private slots:
    void initTestCase() { engine.open(); }
    void cleanup() { engine.halt(); }

    void plays_pauses_resumes_and_restarts_data() { add_fixtures(); }
    void plays_pauses_resumes_and_restarts() {
        QFETCH(QString, file);
        QFETCH(qint64, end_ms);
        engine.load(file);
        // Not the length a WAV reports before it is played.
        QVERIFY(engine.position_ms() < 0);

        engine.play();
        QTest::qSleep(300);
        const qint64 playing = engine.position_ms();
        QVERIFY2(playing > 0 && playing < end_ms, qPrintable(QString::number(playing)));

        engine.pause();
        // The buffer handed over before the pause sounds to its end first.
        QTest::qSleep(100);
        const qint64 paused = engine.position_ms();
        QVERIFY(paused >= playing);
        QTest::qSleep(200);
        QCOMPARE(engine.position_ms(), paused);
        engine.pause();
        QTest::qSleep(100);
        QCOMPARE(engine.position_ms(), paused);

        engine.resume();
        QVERIFY(engine.position_ms() >= paused);
        QTRY_VERIFY(engine.position_ms() > paused);

        // Play from a pause starts again from the beginning, and sounds.
        engine.pause();
        const qint64 before_play = engine.position_ms();
        engine.play();
        const qint64 restarted = engine.position_ms();
        QVERIFY2(restarted >= 0 && restarted < before_play,
                 qPrintable(QStringLiteral("%1 after %2").arg(restarted).arg(before_play)));
        QTRY_VERIFY(engine.position_ms() > restarted);

        engine.halt();
        QVERIFY(engine.position_ms() < 0);
    }

    void stays_at_the_end_data() { add_fixtures(); }
    void stays_at_the_end() {
        QFETCH(QString, file);
        QFETCH(qint64, end_ms);
        engine.load(file);
        engine.play();
        QTRY_COMPARE_WITH_TIMEOUT(engine.position_ms(), end_ms, 10000);
        QTest::qSleep(300);
        QCOMPARE(engine.position_ms(), end_ms);
        // Pause and Resume change nothing once it has ended; Play starts again.
        engine.pause();
        engine.resume();
        QCOMPARE(engine.position_ms(), end_ms);
        engine.play();
        QVERIFY(engine.position_ms() < end_ms);
    }

    void failed_load_keeps_the_earlier_music_data() {
        QTest::addColumn<QString>("bad");
        QTest::newRow("not audio") << fixture("not_audio.mp3");
        QTest::newRow("missing") << fixture("no such file.wav");
        QTest::newRow("folder") << QStringLiteral(CORVANE_FIXTURES);
    }
    void failed_load_keeps_the_earlier_music() {
        QFETCH(QString, bad);
        engine.load(fixture("tone.ogg"));
        engine.play();
        QTRY_VERIFY(engine.position_ms() > 0);
        const qint64 before = engine.position_ms();
        try {
            engine.load(bad);
            QFAIL("the load succeeded");
        } catch (const AudioError& failure) {
            QVERIFY(*failure.what() != '\0');
        }
        QVERIFY(engine.position_ms() >= before);
        QTRY_VERIFY(engine.position_ms() > before);
        engine.play();
        QVERIFY(engine.position_ms() < before);
    }

    void load_while_playing_waits_for_play() {
        engine.load(fixture("tone.wav"));
        engine.play();
        QTRY_VERIFY(engine.position_ms() > 0);
        engine.load(fixture("tone.mp3"));
        QVERIFY(engine.position_ms() < 0);
        QTest::qSleep(100);
        QVERIFY(engine.position_ms() < 0);
        engine.play();
        QTRY_VERIFY(engine.position_ms() > 0);
    }

    // The helper passes SDL's own reason on.
    void open_fails_with_sdls_reason() {
        const QByteArray driver = qgetenv("SDL_AUDIODRIVER");
        qputenv("SDL_AUDIODRIVER", "no_such_driver");
        HelperAudioEngine other{CORVANE_AUDIO_HELPER};
        other.start();
        qputenv("SDL_AUDIODRIVER", driver);
        try {
            other.open();
            QFAIL("the device opened");
        } catch (const AudioError& failure) {
            QVERIFY2(QByteArray(failure.what()).contains("no_such_driver"), failure.what());
        }
    }

    void opens_names_beyond_ascii() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString copy = folder.filePath(QStringLiteral("Grüße ♪ take.ogg"));
        QVERIFY(QFile::copy(fixture("tone.ogg"), copy));
        engine.load(copy);
        engine.play();
        QTRY_VERIFY(engine.position_ms() > 0);
    }
};

QTEST_GUILESS_MAIN(TestAudioHelper)
#include "test_audio_helper.moc"
