// Export of a million-entry log against writing the same bytes at once.
//
// Each iteration times both sides, taking turns at going first, and the run
// reports their ratio, so that a noisy machine moves both together:
//   safe: the export as the handlers run it (save file, commit) against one
//         write of the finished bytes through the same save file;
//   raw:  the same into a plain file, without the save file's sync, which
//         leaves the formatting cost most exposed.
#include "export/csv_writer.h"
#include "export/text_export.h"
#include "export/write_all.h"
#include "log/log_entries.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

#include <unistd.h>

namespace {

constexpr int entry_count = 1'000'000;

const QString& source_file() {
    static const QString file = QStringLiteral("/data/recordings/night 1, take 2.wav");
    return file;
}

// Ordinary entries with a share of quoting and non-ASCII text.
const LogEntries& big_log() {
    static LogEntries* entries = [] {
        auto* log = new LogEntries;
        const QString tags[] = {QStringLiteral("voice"), QStringLiteral("knock"), QString(),
                                QStringLiteral("door, back"), QStringLiteral("Tür")};
        const QString notes[] = {QStringLiteral("faint word near the door"),
                                 QStringLiteral("she said \"wait\" twice"), QString(),
                                 QStringLiteral("footsteps upstairs, then silence"),
                                 QStringLiteral("声が聞こえる — close to the microphone")};
        for (int i = 0; i < entry_count; ++i) {
            const int tenths = i * 7;
            const int whole = tenths / 10;
            log->append({QStringLiteral("%1:%2")
                             .arg(whole / 60, 2, 10, QLatin1Char('0'))
                             .arg(whole % 60, 2, 10, QLatin1Char('0')),
                         (tenths * 100 + i % 100) / 1000.0, tags[i % 5], notes[(i / 5) % 5]});
        }
        return log;
    }();
    return *entries;
}

QString target(const char* name) {
    return QDir::temp().filePath(QStringLiteral("corvane-bench-%1").arg(QLatin1String(name)));
}

using Write = std::function<bool(QIODevice&)>;

bool save(const QString& path, const Write& write) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && write(file) && file.commit();
}

bool plain(const QString& path, const Write& write) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) &&
           write(file);
}

double seconds_of(const std::function<bool()>& run, benchmark::State& state) {
    const auto start = std::chrono::steady_clock::now();
    const bool ok = run();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (!ok)
        state.SkipWithError("write failed");
    return took.count();
}

using Sink = bool (*)(const QString&, const Write&);

// run_export writes the export to a path through the sink it is given; bytes
// are what it writes.
void compare(benchmark::State& state, const QByteArray& bytes,
             const std::function<bool(const QString&, Sink)>& run_export) {
    const Sink sink = state.range(0) != 0 ? save : plain;
    const QString export_path = target("export");
    const QString baseline_path = target("baseline");
    double export_total = 0;
    double baseline_total = 0;
    const auto time_baseline = [&] {
        return seconds_of(
            [&] { return sink(baseline_path, [&](QIODevice& d) { return write_all(d, bytes); }); },
            state);
    };
    const auto time_export = [&] {
        return seconds_of([&] { return run_export(export_path, sink); }, state);
    };
    bool baseline_first = true;
    for (auto _ : state) {
        QFile::remove(export_path);
        QFile::remove(baseline_path);
        // Each side starts with nothing left to write back, as a sync pays for
        // every dirty page of the file system, not only its own file's; and
        // the sides take turns going first.
        ::sync();
        const double first = baseline_first ? time_baseline() : time_export();
        ::sync();
        const double second = baseline_first ? time_export() : time_baseline();
        const double baseline = baseline_first ? first : second;
        const double exported = baseline_first ? second : first;
        baseline_first = !baseline_first;
        baseline_total += baseline;
        export_total += exported;
        state.SetIterationTime(exported);
    }
    if (QFileInfo(export_path).size() != bytes.size())
        state.SkipWithError("the export wrote other bytes than the baseline");
    QFile::remove(export_path);
    QFile::remove(baseline_path);
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["baseline_ms"] = baseline_total * 1000 / double(state.iterations());
    state.counters["export_ms"] = export_total * 1000 / double(state.iterations());
    state.counters["ratio"] = export_total / baseline_total;
}

void csv_export(benchmark::State& state) {
    static const QByteArray bytes = [] {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        write_csv(buffer, big_log(), source_file());
        return buffer.data();
    }();
    compare(state, bytes, [](const QString& path, Sink sink) {
        return sink(path,
                    [](QIODevice& device) { return write_csv(device, big_log(), source_file()); });
    });
}

void txt_export(benchmark::State& state) {
    static const QByteArray bytes = render_text(big_log(), source_file());
    // As the handler does it: the whole text first, then the file.
    compare(state, bytes, [](const QString& path, Sink sink) {
        const QByteArray text = render_text(big_log(), source_file());
        return sink(path, [&](QIODevice& device) { return write_all(device, text); });
    });
}

} // namespace

// Arg 1: through the save file as the handlers write; 0: a plain file.
BENCHMARK(csv_export)
    ->ArgName("safe")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(txt_export)
    ->ArgName("safe")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
