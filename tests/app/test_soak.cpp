// Long runs of the everyday operations: memory, open files and threads stay
// flat. The figures are printed for the record.
#include "app/app.h"
#include "child_processes.h"
#include "fake_audio_engine.h"
#include "fake_prompts.h"
#include "log/log_entries.h"
#include "playback/helper_audio_engine.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Usage {
    long rss_kb = 0;
    int threads = 0;
    qsizetype fds = 0;
    qsizetype children = 0;
};

// Returns zeros for RSS and threads when /proc/self/status cannot be read. Any descriptor used to
// list /proc/self/fd is counted the same way before and after.
Usage usage() {
    Usage u;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                u.rss_kb = line.mid(6).trimmed().split(' ').value(0).toLong();
            else if (line.startsWith("Threads:"))
                u.threads = line.mid(8).trimmed().toInt();
        }
    }
    u.fds = QDir(QStringLiteral("/proc/self/fd"))
                .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
                .size();
    u.children = child_processes().size();
    return u;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool memory_is_measurable = false; // the sanitizer's quarantine grows by design
#else
constexpr bool memory_is_measurable = true;
#endif

// Runs `cycle` n times after a warm-up of n / 10, then checks and reports.
template <typename F> void soak(const char* what, int n, F cycle) {
    // The warm-up, for example 100 cycles when n is 1000, lets lazily created threads, pools and
    // caches settle before the baseline is read.
    for (int i = 0; i < n / 10; ++i)
        cycle(i);
    const Usage before = usage();
    for (int i = 0; i < n; ++i)
        cycle(i);
    const Usage after = usage();
    qInfo("%s x%d: RSS %ld -> %ld kB, fds %lld -> %lld, threads %d -> %d, child processes %lld -> "
          "%lld",
          what, n, before.rss_kb, after.rss_kb, static_cast<long long>(before.fds),
          static_cast<long long>(after.fds), before.threads, after.threads,
          static_cast<long long>(before.children), static_cast<long long>(after.children));
    // Descriptors, threads and child processes must match exactly. Resident memory gets a 2 MB
    // margin because allocator growth is never exact.
    QCOMPARE(after.fds, before.fds);
    QCOMPARE(after.threads, before.threads);
    QCOMPARE(after.children, before.children);
    if (memory_is_measurable)
        QVERIFY2(after.rss_kb - before.rss_kb < 2048, "resident memory grew by 2 MB or more");
}

} // namespace

class TestSoak : public QObject {
    Q_OBJECT

private slots:
    void ticks() {
        FakeAudioEngine engine;
        FakePrompts prompts;
        App app(engine, prompts);
        app.current_file = QStringLiteral("/recordings/long.wav");
        app.is_playing = true;
        // With a zero interval, the tick fires on each event pass. Each cycle spins events until
        // the app has read the position once more, so a cycle is exactly one tick; position i * 97
        // gives, for example, 291 at i = 3.
        app.tick_interval = std::chrono::milliseconds(0);
        soak("tick", 100000, [&](int i) {
            engine.position = i * 97;
            const int reads = engine.position_reads;
            while (engine.position_reads == reads)
                QCoreApplication::processEvents();
        });
    }

    void load_play_stop() {
        HelperAudioEngine engine{CORVANE_AUDIO_HELPER};
        engine.open();
        FakePrompts prompts;
        App app(engine, prompts);
        const QStringList files{QStringLiteral(CORVANE_FIXTURES "/tone.wav"),
                                QStringLiteral(CORVANE_FIXTURES "/tone.mp3"),
                                QStringLiteral(CORVANE_FIXTURES "/tone.ogg")};
        soak("load, play, stop", 1000, [&](int i) {
            // i % 3 cycles through WAV, MP3 and OGG, so each format is loaded, played and stopped
            // about a third of the time.
            prompts.answers << files[i % 3];
            app.load_audio();
            app.play();
            app.stop();
            QCoreApplication::processEvents();
        });
        // An empty box list after 1100 cycles means that every load and every play succeeded.
        QVERIFY(prompts.boxes.isEmpty());
    }

    // Each cycle's Play brings the helper down and a new one takes over.
    void play_crash_recover() {
        HelperAudioEngine engine{CORVANE_STANDIN_HELPER};
        engine.open();
        FakePrompts prompts;
        App app(engine, prompts);
        prompts.answers << QStringLiteral("/recordings/crash-on-play.wav");
        app.load_audio();
        soak("play, crash, recover", 200, [&](int) {
            app.play();
            // The box list is checked and cleared each cycle, so every crashing play must report
            // exactly one error, and the next cycle's play must reach a helper again.
            QCOMPARE(prompts.boxes.size(), 1);
            prompts.boxes.clear();
        });
    }

    void add_export_clear() {
        // Every export ends in a flush to disk; memory-backed storage keeps
        // ten thousand of them quick.
        const QString shm = QStringLiteral("/dev/shm");
        // An empty template makes QTemporaryDir fall back to the default temporary location when
        // /dev/shm is absent.
        QTemporaryDir dir(QDir(shm).exists() ? shm + QStringLiteral("/corvane-soak-XXXXXX")
                                             : QString());
        QVERIFY(dir.isValid());
        FakeAudioEngine engine;
        FakePrompts prompts;
        App app(engine, prompts);
        app.current_file = QStringLiteral("/recordings/take, one.ogg");
        const QString csv = dir.filePath(QStringLiteral("log.csv"));
        const QString txt = dir.filePath(QStringLiteral("log.txt"));
        soak("add, export, clear", 10000, [&](int i) {
            for (int k = 0; k < 3; ++k) {
                app.tag_entry->setText(QStringLiteral("tag %1").arg(k));
                app.note_entry->setText(QStringLiteral("note \"%1\", with a comma").arg(i));
                app.add_timestamp();
            }
            // The answers are queued in the order the two exports ask for a file name: CSV first,
            // then TXT.
            prompts.answers << csv << txt;
            app.export_csv();
            app.export_txt();
            QCOMPARE(prompts.boxes.size(), 2);
            QCOMPARE(prompts.boxes[0].title, QStringLiteral("Exported"));
            prompts.boxes.clear();
            // The fake's dialog record is cleared too, so that its growth is not counted as a leak
            // in resident memory.
            prompts.dialogs.clear();
            app.clear_log();
        });
    }
};

QTEST_MAIN(TestSoak)
#include "test_soak.moc"
