// Loading what is not a good audio file, or a good one under an awkward
// name, through the real engine in its helper process: either it loads and
// plays, or the load fails with a reason and the earlier file, its name and
// the log stay. The window's process never goes down with a decoder.
#include "app/app.h"
#include "fake_prompts.h"
#include "log/log_entries.h"
#include "playback/helper_audio_engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

enum class Outcome { fails, loads, either };

const QString good_wav = QStringLiteral(CORVANE_FIXTURES "/tone.wav");

QString fixture(const char* name) {
    return QStringLiteral(CORVANE_FIXTURES "/") + QLatin1String(name);
}

QByteArray fixture_bytes(const char* name) {
    QFile file(fixture(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

Q_DECLARE_METATYPE(Outcome)

class TestBadAudio : public QObject {
    Q_OBJECT

    HelperAudioEngine engine{CORVANE_AUDIO_HELPER};
    QTemporaryDir dir;

    // Writes bytes under a file name (raw bytes, so that names that are not
    // valid UTF-8 can be made) and returns the path as a file dialog gives it.
    QString make(const QByteArray& name, const QByteArray& bytes) {
        const QByteArray path = QFile::encodeName(dir.path()) + '/' + name;
        FILE* file = std::fopen(path.constData(), "wb");
        if (!file)
            return {};
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), file);
        std::fclose(file);
        return QFile::decodeName(path);
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        engine.open();
    }

    void load_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Outcome>("outcome");

        const QByteArray wav = fixture_bytes("tone.wav");
        const QByteArray mp3 = fixture_bytes("tone.mp3");
        const QByteArray ogg = fixture_bytes("tone.ogg");
        QVERIFY(!wav.isEmpty() && !mp3.isEmpty() && !ogg.isEmpty());
        QByteArray noise(4096, '\0');
        QRandomGenerator random(20261215);
        for (char& byte : noise)
            byte = static_cast<char>(random.bounded(256));
        const QByteArray text = "These are the minutes of the meeting, not a recording.\n";

        for (const char* ext : {"mp3", "ogg", "wav"}) {
            const QByteArray e(ext);
            QTest::addRow("empty .%s", ext) << make("empty." + e, {}) << Outcome::fails;
            QTest::addRow("text .%s", ext) << make("minutes." + e, text) << Outcome::fails;
            // Random bytes can hold what a lenient MP3 decoder takes for frames.
            QTest::addRow("noise .%s", ext) << make("noise." + e, noise) << Outcome::either;
        }
        // A cut-off file may still hold playable audio: what binds is that it
        // either loads or fails cleanly.
        QTest::newRow("truncated mp3")
            << make("cut.mp3", mp3.left(mp3.size() / 2)) << Outcome::either;
        QTest::newRow("truncated ogg")
            << make("cut.ogg", ogg.left(ogg.size() / 2)) << Outcome::either;
        QTest::newRow("truncated wav")
            << make("cut.wav", wav.left(wav.size() / 2)) << Outcome::either;
        QTest::newRow("header only wav") << make("head.wav", wav.left(20)) << Outcome::fails;
        // Headers that bring a decoder down: SDL2_mixer 2.6 divides by the
        // channel count, and a rate of 1 Hz makes its resampler ask for
        // gigabytes.
        QTest::newRow("no channels") << fixture("zero_channels.wav") << Outcome::fails;
        QTest::newRow("1 Hz") << fixture("one_hertz.wav") << Outcome::either;
        const QString pipe = dir.filePath(QStringLiteral("pipe.wav"));
        QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QTest::newRow("named pipe") << pipe << Outcome::fails;
        QDir(dir.path()).mkdir(QStringLiteral("folder.wav"));
        QTest::newRow("folder") << dir.filePath(QStringLiteral("folder.wav")) << Outcome::fails;
        QTest::newRow("missing") << dir.filePath(QStringLiteral("gone.wav")) << Outcome::fails;

        QTest::newRow("comma") << make("take 1, part 2.wav", wav) << Outcome::loads;
        QTest::newRow("quotes") << make("the \"good\" 'take'.wav", wav) << Outcome::loads;
        QTest::newRow("newline") << make("line\nbreak.ogg", ogg) << Outcome::loads;
        QTest::newRow("non-ASCII") << make("Ærø — интервью 録音.mp3", mp3) << Outcome::loads;
        // Qt turns bytes that are not UTF-8 into replacement characters, so the
        // dialog's path may no longer name the file; either way nothing breaks.
        QTest::newRow("not UTF-8") << make("latin1 \xe9t\xe9.wav", wav) << Outcome::either;
    }

    void load() {
        QFETCH(QString, path);
        QFETCH(Outcome, outcome);
        QVERIFY(!path.isEmpty());

        FakePrompts prompts;
        App app(engine, prompts);
        prompts.answers << good_wav;
        app.load_audio();
        QCOMPARE(app.current_file, good_wav);
        app.play();
        app.entries->append({"00:00", 0.0, "kept", "entry"});

        prompts.answers << path;
        app.load_audio();
        QCoreApplication::processEvents();

        if (prompts.boxes.isEmpty()) {
            QVERIFY2(outcome != Outcome::fails, "a load that must fail succeeded");
            QCOMPARE(app.current_file, path);
            QCOMPARE(app.file_label->text(), QFileInfo(path).fileName());
            QCOMPARE(app.entries->rowCount(), 0);
            // What loaded also plays and stops.
            app.play();
            QVERIFY(prompts.boxes.isEmpty() ||
                    prompts.boxes[0].text.startsWith("Failed to play:\n"));
            QTest::qWait(50);
            app.stop();
        } else {
            QVERIFY2(outcome != Outcome::loads, qPrintable(prompts.boxes[0].text));
            QCOMPARE(prompts.boxes.size(), 1);
            QCOMPARE(prompts.boxes[0].kind, QStringLiteral("error"));
            QCOMPARE(prompts.boxes[0].title, QStringLiteral("Error"));
            const QString prefix = QStringLiteral("Failed to load audio:\n");
            QVERIFY(prompts.boxes[0].text.startsWith(prefix));
            QVERIFY(prompts.boxes[0].text.size() > prefix.size());
            QCOMPARE(app.current_file, good_wav);
            QCOMPARE(app.file_label->text(), QStringLiteral("tone.wav"));
            QCOMPARE(app.entries->rowCount(), 1);
            // The earlier music is still the one that plays.
            QVERIFY(app.is_playing);
            app.play();
            QCOMPARE(prompts.boxes.size(), 1);
            app.stop();
        }
    }
};

QTEST_MAIN(TestBadAudio)
#include "test_bad_audio.moc"
