// The audio engine's side of the helper process against a stand-in helper
// that crashes or hangs on request: every failure ends in the box its
// operation names, a new helper with the earlier music, the log untouched
// and no process left behind.
#include "app/app.h"
#include "app/startup.h"
#include "child_processes.h"
#include "fake_prompts.h"
#include "log/log_entries.h"
#include "playback/helper_audio_engine.h"
#include "transport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <QElapsedTimer>

#include <csignal>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

// Passed to posix_spawn so that the spawned program inherits this process's environment.
extern char** environ;

namespace {

using namespace std::chrono_literals;

// The first deadline, 2000 ms, is the one the "hangs" open failure reports as 2 seconds; the 300
// ms ones appear as 0.3 seconds in the load, play, pause and reading messages.
constexpr HelperAudioEngine::Deadlines short_deadlines{2000ms, 300ms, 300ms, 300ms, 300ms};

// A stand-in helper engine that notes its requests in a log of its own.
class StandIn {
public:
    // Members are initialised in declaration order, so folder exists before log_path is built from
    // it, and the engine gets that path. They are destroyed in reverse order, so the engine goes
    // before the folder.
    explicit StandIn(const QString& open_mode = QStringLiteral("ok"))
        : log_path(folder.filePath(QStringLiteral("requests.log"))),
          engine(CORVANE_STANDIN_HELPER,
                 {"--open=" + open_mode.toStdString(), "--log=" + log_path.toStdString()},
                 short_deadlines) {}

    // The requests the helper now running received, in order.
    QStringList requests() const {
        QFile file(log_path);
        QStringList mine;
        // Before any helper has written the log, this yields an empty list.
        if (!file.open(QIODevice::ReadOnly))
            return mine;
        // Every line starts with a helper's pid and a space. A replacement helper writes to the
        // same file, so only the lines from the helper now running are kept.
        const QString prefix = QString::number(engine.helper_pid()) + QLatin1Char(' ');
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
            if (line.startsWith(prefix))
                mine << line.mid(prefix.size());
        return mine;
    }

    QTemporaryDir folder;
    QString log_path;
    HelperAudioEngine engine;
};

// Waits for a child, or an orphan that came to this process, to end.
bool reaped_within(pid_t pid, int ms, int* status = nullptr) {
    // Polls waitpid without blocking every 5 ms until it returns pid, giving up after ms. If
    // waitpid keeps failing, for example because pid is not a child, the loop also ends only at
    // the timeout.
    QElapsedTimer clock;
    clock.start();
    while (waitpid(pid, status, WNOHANG) != pid) {
        if (clock.elapsed() > ms)
            return false;
        QTest::qSleep(5);
    }
    return true;
}

// Dead and waiting to be reaped.
bool has_ended(pid_t pid) {
    // The state field follows the last ')' and a space, because the command name inside the
    // parentheses may itself contain spaces or ')'; "Z" marks a zombie.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

} // namespace

class TestHelperFaults : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function and data row, so a helper left running by any row fails that
    // row.
    void cleanup() {
        // Every engine of a test is gone by now, and so is every helper.
        QCOMPARE(child_processes(), QList<pid_t>());
    }

    // Each row names the file loaded earlier, whether it plays, the actions that trigger a fault,
    // the one error box expected (empty for none), whether a new helper took over, and whether
    // Play works afterwards.
    void recovers_data() {
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("replaced"); // a new helper took over
        QTest::addColumn<bool>("plays_after");

        QTest::newRow("load crashes")
            << "take.wav" << true << "load:crash-on-load.wav"
            << "Failed to load audio:\nThe audio engine stopped while reading this file." << true
            << true;
        QTest::newRow("load hangs") << "take.wav" << true << "load:hang-on-load.wav"
                                    << "Failed to load audio:\nThe file did not open within 0.3 "
                                       "seconds."
                                    << true << true;
        // The helper stays up and refuses the file, so it is not replaced.
        QTest::newRow("load refused")
            << "take.wav" << true << "load:unplayable.wav"
            << "Failed to load audio:\nUnrecognized audio format." << false << true;
        // The earlier file itself crashes the helper on play, so Play cannot succeed afterwards.
        QTest::newRow("play crashes")
            << "crash-on-play.wav" << false << "play"
            << "Failed to play:\nThe audio engine stopped while reading this file." << true
            << false;
        QTest::newRow("play hangs")
            << "hang-on-play.wav" << false << "play"
            << "Failed to play:\nThe file did not start playing within 0.3 seconds." << true
            << false;
        QTest::newRow("pause hangs")
            << "hang-on-pause.wav" << true << "pause"
            << "Failed to pause:\nThe audio engine did not answer within 0.3 seconds." << true
            << true;
        QTest::newRow("resume crashes")
            << "crash-on-pause.wav" << true << "resume"
            << "Failed to resume:\nThe audio engine stopped unexpectedly." << true << true;
        // A hanging stop replaces the helper but shows no box.
        QTest::newRow("stop hangs") << "hang-on-pause.wav" << true << "stop"
                                    << "" << true << true;
        // "tick" reads the position, which is where the crash is found.
        QTest::newRow("reading crashes")
            << "crash-while-playing.wav" << true << "tick"
            << "Playback stopped:\nThe audio engine stopped while playing this file." << true
            << true;
        QTest::newRow("reading hangs")
            << "hang-while-playing.wav" << true << "tick"
            << "Playback stopped:\nThe audio engine did not answer within 0.3 seconds." << true
            << true;
        // The helper is killed while idle; the next Play finds it gone and replaces it without any
        // box.
        QTest::newRow("gone while idle") << "take.wav" << false << "kill,play"
                                         << "" << true << true;
    }

    void recovers() {
        QFETCH(QString, earlier);
        QFETCH(bool, playing);
        QFETCH(QString, action);
        QFETCH(QString, box);
        QFETCH(bool, replaced);
        QFETCH(bool, plays_after);

        StandIn standin;
        HelperAudioEngine& engine = standin.engine;
        engine.open();
        FakePrompts prompts;
        {
            // Scoped so the App is destroyed before the StandIn that owns the engine it uses.
            App app(engine, prompts);
            // An hour-long interval keeps the timer from reading the position on its own; only
            // "tick" steps and the explicit _tick below read it.
            app.tick_interval = 1h;
            report_lost_playback(engine, prompts, app);
            const QString earlier_path = QStringLiteral("/recordings/") + earlier;
            prompts.answers << earlier_path;
            app.load_audio();
            if (playing)
                app.play();
            // A single entry added directly, to show that no fault touches the log.
            app.entries->append({"00:01", 1.0, "kept", "entry"});
            QVERIFY(prompts.boxes.isEmpty());
            // Kept to tell whether a new helper has taken over.
            const pid_t first_helper = engine.helper_pid();

            for (const QString& step : action.split(QLatin1Char(','))) {
                if (step.startsWith(QLatin1String("load:"))) {
                    // mid(5) drops the "load:" prefix from the step.
                    prompts.answers << QStringLiteral("/recordings/") + step.mid(5);
                    app.load_audio();
                } else if (step == QLatin1String("kill")) {
                    // Kills the helper behind the engine's back, then waits until it is a zombie,
                    // so the engine meets a helper that is already dead.
                    kill(first_helper, SIGKILL);
                    QTRY_VERIFY(has_ended(first_helper));
                } else {
                    QVERIFY2(press_transport(app, step), qPrintable(step));
                    // A lost playback's box waits until the handler or the
                    // refresh that found it has finished.
                    QVERIFY(prompts.boxes.isEmpty() || step != QLatin1String("tick"));
                }
            }
            QCoreApplication::processEvents();
            // One box at most, however often the position is read afterwards.
            app._tick();
            QCoreApplication::processEvents();

            QStringList shown;
            for (const FakePrompts::Box& b : prompts.boxes)
                shown << b.title + QLatin1Char('|') + b.text;
            // Either no box or exactly one, titled "Error", with the row's text.
            QCOMPARE(shown, box.isEmpty() ? QStringList() : QStringList{"Error|" + box});

            QCOMPARE(engine.helper_pid() != first_helper, replaced);
            // Exactly one child remains, the current helper, so any replaced helper has been
            // reaped.
            QCOMPARE(child_processes(), QList<pid_t>{engine.helper_pid()});

            // The earlier file is still the one loaded, shown, and in the
            // helper now running; the log is as it was.
            QCOMPARE(app.current_file, earlier_path);
            QCOMPARE(app.file_label->text(), earlier);
            QCOMPARE(app.entries->rowCount(), 1);
            // The helper now running, even when it is new, has been given the earlier file again.
            QVERIFY2(standin.requests().contains("load " + earlier_path),
                     qPrintable(standin.requests().join(QLatin1Char(','))));
            if (action.contains(QLatin1String("tick")) || action == QLatin1String("stop"))
                QCOMPARE(app.time_var.get(), QStringLiteral("00:00"));

            if (plays_after) {
                prompts.boxes.clear();
                app.play();
                QCOMPARE(prompts.boxes.size(), 0);
                // Play reaches the current helper as its latest request.
                QCOMPARE(standin.requests().last(), QStringLiteral("play"));
            }
        }
    }

    void open_failures_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("open_mode");
        QTest::addColumn<QString>("text");
        const QString standin = QStringLiteral(CORVANE_STANDIN_HELPER);
        QTest::newRow("no device") << standin << "fail"
                                   << "No audio device here.";
        QTest::newRow("crashes") << standin << "crash"
                                 << "The audio engine stopped while opening the audio device.";
        // The 2 seconds come from the first of short_deadlines.
        QTest::newRow("hangs") << standin << "hang"
                               << "The audio device did not open within 2 seconds.";
        // A missing program yields a text that ends with the system's error string.
        QTest::newRow("missing") << "/nonexistent/corvane-audio"
                                 << "ok"
                                 << "The audio engine /nonexistent/corvane-audio could not be "
                                    "started: No such file or directory";
    }
    void open_failures() {
        QFETCH(QString, program);
        QFETCH(QString, open_mode);
        QFETCH(QString, text);
        HelperAudioEngine engine(program.toStdString(), {"--open=" + open_mode.toStdString()},
                                 short_deadlines);
        engine.start();
        try {
            engine.open();
            QFAIL("the engine opened");
        } catch (const AudioError& failure) {
            QCOMPARE(QString::fromUtf8(failure.what()), text);
        }
        // After any open failure, no helper is left: the pid is -1 and there is no child.
        QCOMPARE(engine.helper_pid(), -1);
        QCOMPARE(child_processes(), QList<pid_t>());
    }

    void refuses_what_is_not_a_file_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("named pipe") << "fifo"
                                    << "This is a named pipe, not a file.";
        QTest::newRow("folder") << "folder"
                                << "This is a folder, not a file.";
        QTest::newRow("device") << "device"
                                << "This is a device, not a file.";
    }
    void refuses_what_is_not_a_file() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        StandIn standin;
        standin.engine.open();
        standin.engine.load(QStringLiteral("/recordings/take.wav"));
        // The device row keeps /dev/null.
        QString path = QStringLiteral("/dev/null");
        if (kind == QLatin1String("fifo")) {
            path = standin.folder.filePath(QStringLiteral("pipe.wav"));
            // A FIFO made readable and writable by the owner only, inside the StandIn's temporary
            // folder.
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("folder")) {
            path = standin.folder.filePath(QStringLiteral("folder.wav"));
            QVERIFY(QDir().mkdir(path));
        }
        try {
            standin.engine.load(path);
            QFAIL("the load succeeded");
        } catch (const AudioError& failure) {
            QCOMPARE(QString::fromUtf8(failure.what()), text);
        }
        // Never passed on, and the earlier music stays.
        QCOMPARE(standin.requests(), (QStringList{"ready", "load /recordings/take.wav"}));
        // Play still works on the earlier music.
        standin.engine.play();
    }

    void finds_the_installed_helper_data() {
        QTest::addColumn<QString>("helper");
        QTest::newRow("build tree") << "bin/corvane-audio";
        QTest::newRow("installed") << "libexec/corvane/corvane-audio";
    }
    void finds_the_installed_helper() {
        QFETCH(QString, helper);
        QTemporaryDir prefix;
        // bin is made in both rows, because helper_in is always given the bin folder.
        QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
        const QString path = prefix.filePath(helper);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(QFile::copy(QStringLiteral(CORVANE_STANDIN_HELPER), path));
        // Given the bin folder, helper_in must find the copy whether it lies beside the program or
        // under libexec/corvane of the same prefix.
        QCOMPARE(QString::fromStdString(HelperAudioEngine::helper_in(
                     prefix.filePath(QStringLiteral("bin")).toStdString())),
                 path);
    }

    // The program itself: a signal that ends it ends its helper with it.
    void ends_with_the_program_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void ends_with_the_program() {
        QFETCH(int, signal);
        // The orphaned helper comes to this process, to be seen and reaped.
        QCOMPARE(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, signal);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        // With POSIX_SPAWN_SETSIGDEF the chosen signal is reset to its default action in the
        // program, so the signal ends it even if this process ignores that signal.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        char* argv[] = {const_cast<char*>(CORVANE_PROGRAM), nullptr};
        pid_t program = -1;
        QCOMPARE(posix_spawn(&program, CORVANE_PROGRAM, nullptr, &attributes, argv, environ), 0);
        posix_spawnattr_destroy(&attributes);
        // Waits up to 10 seconds for the program to start a child; the first child is taken to be
        // its helper.
        QTRY_VERIFY_WITH_TIMEOUT(!child_processes(program).isEmpty(), 10000);
        const pid_t helper = child_processes(program).first();
        // The window is up once its helper has opened the device.
        QTest::qWait(500);
        // Stuck, as in a decoder: it no longer sees the end of its input,
        // so only its parent-death signal can end it.
        QCOMPARE(kill(helper, SIGSTOP), 0);

        QElapsedTimer clock;
        clock.start();
        QCOMPARE(kill(program, signal), 0);
        int status = 0;
        // The program must die from that very signal within a second.
        QVERIFY(reaped_within(program, 1000, &status));
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == signal);
        // The stopped helper must still end and be reaped here within a second.
        QVERIFY(reaped_within(helper, 1000));
        qInfo("program and helper ended %lld ms after the signal",
              static_cast<long long>(clock.elapsed()));
        // Both ended within a second of the signal.
        QVERIFY(clock.elapsed() < 1000);
    }
};

QTEST_MAIN(TestHelperFaults)
#include "test_helper_faults.moc"
