// The transport handlers and the position clock over a fake engine, and the
// time text.
#include "app/app.h"
#include "fake_audio_engine.h"
#include "fake_prompts.h"
#include "log/log_entries.h"
#include "playback/time_text.h"
#include "transport.h"

#include <QLabel>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

// The default answer for "load" steps; its last path component, "take one.wav", is the label the
// tests expect after loading it.
const QString first_path = QStringLiteral("/music/session 1/take one.wav");

// Runs a comma-separated script against the window:
//   load[=PATH]  the open dialog answers PATH (first_path by default)
//   cancel       the open dialog is cancelled
//   play, pause, resume, stop, tick   that operation
//   pos=MS       the engine reports MS from now on
//   fail=OP      the engine fails OP from now on
//   entry        an entry is put in the log
void run(App& app, FakeAudioEngine& engine, FakePrompts& prompts, const QString& script) {
    // Empty pieces are dropped, so an empty script runs nothing. Steps run strictly in order, so
    // it matters whether "pos" comes before or after "tick".
    for (const QString& step : script.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = step.section(QLatin1Char('='), 0, 0);
        // Everything after the first '=' is the value, so a path containing '=' stays whole; a
        // step without '=' gets an empty value.
        const QString value = step.section(QLatin1Char('='), 1);
        // Transport names are tried first, so "play", "pause", "resume", "stop" and "tick" never
        // reach the branches below.
        if (press_transport(app, name))
            continue;
        if (name == QLatin1String("load")) {
            // A bare "load" or "load=" both answer with first_path; the answer is queued before
            // load_audio so that the fake dialog can dequeue it.
            prompts.answers.enqueue(value.isEmpty() ? first_path : value);
            app.load_audio();
        } else if (name == QLatin1String("cancel")) {
            // An empty answer is the fake dialog's cancel.
            prompts.answers.enqueue(QString());
            app.load_audio();
        } else if (name == QLatin1String("pos")) {
            // Every later reading returns this value until another "pos" step; pos=-1 stands for
            // an engine with no position.
            engine.position = value.toLongLong();
        } else if (name == QLatin1String("fail")) {
            // Failures accumulate: the named operation throws for the rest of the script.
            engine.fail_on.insert(value.toStdString());
        } else if (name == QLatin1String("entry")) {
            // Appends one row straight to the log model, so rowCount counts these steps minus
            // whatever a load cleared.
            app.entries->append({"00:01", 1.0, "tag", "note"});
        } else {
            // A misspelt step marks the running test failed rather than being ignored.
            QTest::qFail(qPrintable(QStringLiteral("unknown step ") + step), __FILE__, __LINE__);
        }
    }
}

// The boxes shown, as "kind|title|text" joined by ';'.
QString boxes(const FakePrompts& prompts) {
    QStringList shown;
    for (const FakePrompts::Box& box : prompts.boxes)
        shown << box.kind + QLatin1Char('|') + box.title + QLatin1Char('|') + box.text;
    // With no boxes this is an empty string, which the rows expecting no box compare against.
    return shown.join(QLatin1Char(';'));
}

} // namespace

// Each *_data slot builds a table, and the slot of the same name runs once per row on a fresh fake
// engine, fake prompts and App.
class TestPlayback : public QObject {
    Q_OBJECT

private slots:
    // The player's states and the position shown in each.
    void states_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("calls");
        QTest::addColumn<int>("reads"); // position readings the script caused
        QTest::addColumn<QString>("boxes");

        // The box expected when Play is pressed with no file loaded, in the form boxes() produces.
        const QString load_first =
            QStringLiteral("information|Load audio|Load an audio file first.");
        QTest::newRow("start-up") << "" << false << "00:00" << 0.0 << "" << 0 << "";
        // Ticking before any load reads nothing from the engine, even though the engine has a
        // position.
        QTest::newRow("nothing loaded, engine has a position")
            << "pos=5000,tick" << false << "00:00" << 0.0 << "" << 0 << "";
        // The tick reads nothing and the display stays at 00:00, yet get_playback_seconds turns
        // the engine's 5000 ms into 5.0.
        QTest::newRow("resume with nothing loaded sets the flag, shows 00:00")
            << "pos=5000,resume,tick" << true << "00:00" << 5.0 << "resume" << 0 << "";
        QTest::newRow("play with nothing loaded")
            << "pos=5000,play,tick" << false << "00:00" << 0.0 << "" << 0 << load_first;
        QTest::newRow("loaded, not played")
            << "pos=5000,load,tick" << false << "00:00" << 0.0 << "load" << 0 << "";
        // 61500 ms is 61.5 s and shows as 01:01 (61 s is 1 minute 1 second); the one reading is
        // the tick's.
        QTest::newRow("playing") << "load,play,pos=61500,tick" << true << "01:01" << 61.5
                                 << "load,play" << 1 << "";
        // A position of -1 shows 00:00 and counts as 0 seconds, while the flag stays set.
        QTest::newRow("engine without a position")
            << "load,play,pos=-1,tick" << true << "00:00" << 0.0 << "load,play" << 1 << "";
        // is_playing stays true after Pause; the one reading comes from the tick, and Pause adds
        // none.
        QTest::newRow("pause shows where it stopped, nothing added")
            << "load,play,pos=10000,pause,tick" << true << "00:10" << 10.0 << "load,play,pause" << 1
            << "";
        // A second Pause still reaches the engine, and each tick adds one reading, giving 2.
        QTest::newRow("pause pressed twice")
            << "load,play,pos=10000,pause,tick,pause,tick" << true << "00:10" << 10.0
            << "load,play,pause,pause" << 2 << "";
        // 12500 ms after Resume gives 12.5 s and 00:12.
        QTest::newRow("resume goes on from the pause")
            << "load,play,pos=10000,pause,resume,pos=12500,tick" << true << "00:12" << 12.5
            << "load,play,pause,resume" << 1 << "";
        // Play after Pause calls play again rather than resume, and the display follows the
        // engine's new 3000 ms.
        QTest::newRow("play after pause starts again from 0")
            << "load,play,pos=10000,pause,play,pos=3000,tick" << true << "00:03" << 3.0
            << "load,play,pause,play" << 1 << "";
        // Resume right after a load, with no Play, sets the flag and lets the tick read.
        QTest::newRow("resume after load")
            << "load,pos=2000,resume,tick" << true << "00:02" << 2.0 << "load,resume" << 1 << "";
        // Stop calls halt and resets the display without waiting for a tick.
        QTest::newRow("stop shows 00:00 at once") << "load,play,pos=10000,tick,stop" << false
                                                  << "00:00" << 0.0 << "load,play,halt" << 1 << "";
        // halt reaches the engine even with no file loaded.
        QTest::newRow("stop with nothing loaded")
            << "stop" << false << "00:00" << 0.0 << "halt" << 0 << "";
        // This row and the next two expect Pause to make no engine call and leave the flag clear
        // when nothing is playing.
        QTest::newRow("pause before anything")
            << "pause" << false << "00:00" << 0.0 << "" << 0 << "";
        QTest::newRow("pause after load")
            << "load,pause" << false << "00:00" << 0.0 << "load" << 0 << "";
        QTest::newRow("pause after stop")
            << "load,play,stop,pause" << false << "00:00" << 0.0 << "load,play,halt" << 0 << "";
        // A new load clears is_playing, so the tick after it reads nothing.
        QTest::newRow("load while playing clears the flag")
            << "load,play,pos=7000,tick,load=/music/other.ogg,tick" << false << "00:00" << 0.0
            << "load,play,load" << 1 << "";
    }
    void states() {
        QFETCH(QString, script);
        QFETCH(bool, playing);
        QFETCH(QString, shown);
        QFETCH(double, seconds);
        QFETCH(QString, calls);
        QFETCH(int, reads);
        QFETCH(QString, boxes);
        FakeAudioEngine engine;
        FakePrompts prompts;
        App app(engine, prompts);
        // Taken after construction, so that only readings made by the script are counted.
        const int reads_before = engine.position_reads;
        run(app, engine, prompts, script);
        // Checked first, because get_playback_seconds below reads the engine too (it yields 5.0 in
        // the resume-with-nothing-loaded row).
        QCOMPARE(engine.position_reads - reads_before, reads);
        QCOMPARE(app.is_playing, playing);
        QCOMPARE(app.time_var.get(), shown);
        QCOMPARE(app.get_playback_seconds(), seconds);
        QCOMPARE(engine.calls.join(QLatin1Char(',')), calls);
        // The :: picks the helper function rather than the local QString named boxes.
        QCOMPARE(::boxes(prompts), boxes);
    }

    // What each failure shows, and what it leaves as it was.
    void failures_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("boxes");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("log");

        const QString none = QStringLiteral("No file loaded");
        // Play with no file only shows a message; the log entry made before it survives.
        QTest::newRow("play with nothing loaded")
            << "entry,play"
            << "information|Load audio|Load an audio file first." << false << "00:00"
            << "" << none << 1;
        // The box text is the operation's prefix, a newline, then the engine's fail_text.
        QTest::newRow("load fails with nothing loaded")
            << "entry,fail=load,load"
            << "error|Error|Failed to load audio:\nengine says no" << false << "00:00"
            << "" << none << 1;
        // A failed load keeps the earlier file, its label, playback, the 00:04 display and the
        // log.
        QTest::newRow("failed load keeps the earlier file")
            << "load,play,pos=4000,tick,entry,fail=load,load=/music/other.mp3,tick"
            << "error|Error|Failed to load audio:\nengine says no" << true << "00:04" << first_path
            << "take one.wav" << 1;
        // Cancelling shows no box and keeps the file, the log entry and playback.
        QTest::newRow("cancel changes nothing")
            << "load,play,pos=4000,tick,entry,cancel,tick"
            << "" << true << "00:04" << first_path << "take one.wav" << 1;
        // Each load clears the log, even one that reopens the same path: two entries become 0.
        QTest::newRow("load empties the log, the same file again too")
            << "load,entry,entry,load"
            << "" << false << "00:00" << first_path << "take one.wav" << 0;
        // The label shows only the last path component of current_file.
        QTest::newRow("load shows the new file's name") << "load,entry,load=/music/b/other.mp3"
                                                        << "" << false << "00:00"
                                                        << "/music/b/other.mp3"
                                                        << "other.mp3" << 0;
        QTest::newRow("play fails") << "load,fail=play,play"
                                    << "error|Error|Failed to play:\nengine says no" << false
                                    << "00:00" << first_path << "take one.wav" << 0;
        // A failed Play leaves is_playing as it was: true here because the first Play succeeded.
        QTest::newRow("play fails while playing keeps the flag")
            << "load,play,fail=play,play"
            << "error|Error|Failed to play:\nengine says no" << true << "00:00" << first_path
            << "take one.wav" << 0;
        QTest::newRow("pause fails") << "load,play,fail=pause,pause"
                                     << "error|Error|Failed to pause:\nengine says no" << true
                                     << "00:00" << first_path << "take one.wav" << 0;
        QTest::newRow("resume fails") << "load,fail=resume,resume"
                                      << "error|Error|Failed to resume:\nengine says no" << false
                                      << "00:00" << first_path << "take one.wav" << 0;
        // A failing halt shows no box, yet Stop still clears the flag and the display.
        QTest::newRow("halt fails unseen, the state is reset all the same")
            << "load,play,pos=4000,tick,fail=halt,stop"
            << "" << false << "00:00" << first_path << "take one.wav" << 0;
    }
    void failures() {
        QFETCH(QString, script);
        QFETCH(QString, boxes);
        QFETCH(bool, playing);
        QFETCH(QString, shown);
        QFETCH(QString, file);
        QFETCH(QString, label);
        QFETCH(int, log);
        FakeAudioEngine engine;
        FakePrompts prompts;
        App app(engine, prompts);
        run(app, engine, prompts, script);
        QCOMPARE(::boxes(prompts), boxes);
        QCOMPARE(app.is_playing, playing);
        QCOMPARE(app.time_var.get(), shown);
        QCOMPARE(app.current_file, file);
        QCOMPARE(app.file_label->text(), label);
        QCOMPARE(app.entries->rowCount(), log);
    }

    void load_offers_audio_then_all_files_and_passes_the_path() {
        FakeAudioEngine engine;
        FakePrompts prompts;
        App app(engine, prompts);
        run(app, engine, prompts, QStringLiteral("load"));
        QCOMPARE(prompts.dialogs.size(), 1);
        QCOMPARE(prompts.dialogs[0].kind, QStringLiteral("open"));
        QCOMPARE(prompts.dialogs[0].filters,
                 QStringList({"Audio (*.mp3 *.wav *.ogg)", "All files (*.*)"}));
        QCOMPARE(engine.loaded, first_path);
    }

    // One reading per run, and the timer keeps running through Stop and loads.
    void tick_reads_once_and_keeps_running() {
        FakeAudioEngine engine;
        FakePrompts prompts;
        App app(engine, prompts);
        // No tick step is used here: the App's timer must update the display, and QTRY_COMPARE
        // spins the event loop until it does.
        run(app, engine, prompts, QStringLiteral("load,play,pos=61500"));
        QTRY_COMPARE(app.time_var.get(), QStringLiteral("01:01"));
        engine.position = 62500;
        QTRY_COMPARE(app.time_var.get(), QStringLiteral("01:02"));

        const int reads = engine.position_reads;
        // A direct tick makes exactly one reading.
        app._tick();
        QCOMPARE(engine.position_reads, reads + 1);

        run(app, engine, prompts, QStringLiteral("stop,pos=3000,load=/music/other.ogg,play"));
        // A plain QCOMPARE, so the reset must be visible at once, before any timer tick.
        QCOMPARE(app.time_var.get(), QStringLiteral("00:00"));
        // The timer outlived Stop and the load, so after Play it picks up 3000 ms by itself.
        QTRY_COMPARE(app.time_var.get(), QStringLiteral("00:03"));
    }

    void format_time_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");

        // Fractions are dropped, and minutes are at least two digits: 61.5 gives 61 s, which is 1
        // minute and 1 second, "01:01".
        QTest::newRow("0") << 0.0 << "00:00";
        QTest::newRow("0.999") << 0.999 << "00:00";
        QTest::newRow("1") << 1.0 << "00:01";
        QTest::newRow("59.99") << 59.99 << "00:59";
        // The largest double below 60 still gives 00:59, so nothing in the conversion rounds up.
        QTest::newRow("just under 60") << std::nextafter(60.0, 0.0) << "00:59";
        QTest::newRow("60") << 60.0 << "01:00";
        QTest::newRow("61.5") << 61.5 << "01:01";
        QTest::newRow("just under 180") << std::nextafter(180.0, 0.0) << "02:59";
        QTest::newRow("180") << 180.0 << "03:00";
        QTest::newRow("3599.9") << 3599.9 << "59:59";
        QTest::newRow("just under an hour") << std::nextafter(3600.0, 0.0) << "59:59";
        // Minutes never wrap into hours: one hour is 60:00 and 100 minutes is 100:00.
        QTest::newRow("an hour") << 3600.0 << "60:00";
        QTest::newRow("100 minutes") << 6000.0 << "100:00";
        QTest::newRow("just under 100 hours") << std::nextafter(360000.0, 0.0) << "5999:59";
        QTest::newRow("smallest positive") << std::numeric_limits<double>::denorm_min() << "00:00";
        // Negative zero, negative values, negative infinity and NaN all show 00:00.
        QTest::newRow("-0") << -0.0 << "00:00";
        QTest::newRow("-0.5") << -0.5 << "00:00";
        QTest::newRow("-90") << -90.0 << "00:00";
        QTest::newRow("-infinity") << -std::numeric_limits<double>::infinity() << "00:00";
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << "00:00";
        // Past 2^53 every double is whole; past 2^64 none fits an integer type.
        QTest::newRow("2^53 + 2") << 9007199254740994.0 << "150119987579016:34";
        QTest::newRow("2^63") << std::ldexp(1.0, 63) << "153722867280912930:08";
        QTest::newRow("just under 2^64")
            << std::nextafter(std::ldexp(1.0, 64), 0.0) << "307445734561825826:08";
        // 18446744073709551616 = 307445734561825860 × 60 + 16; exact digits are expected here, not
        // a clamped value.
        QTest::newRow("2^64") << std::ldexp(1.0, 64) << "307445734561825860:16";
        QTest::newRow("1e20") << 1e20 << "1666666666666666666:40";
        // Even the largest double is written out with every digit of its whole minutes.
        QTest::newRow("largest")
            << std::numeric_limits<double>::max()
            << "29961552247705261802421237288617392799678427920974166099819579467192876796671423"
               "12676492643879447969525674315891906374403905355448157736379474459111725625283100"
               "83184294252136793742483483982214906793114180758556570507638728172038246943014265"
               "5535389137913297103402412052812302953015321664687506733769735414306:08";
    }
    void format_time() {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        // The :: selects the free format_time under test rather than this slot of the same name.
        QCOMPARE(::format_time(seconds), text);
    }
};

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestPlayback)
#include "test_playback.moc"
