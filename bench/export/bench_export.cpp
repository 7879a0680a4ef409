// Export CSV and Export TXT as the handlers run them, from the log in memory
// to the file committed on disk, at 100 000 and 1 000 000 entries. Budgets:
// within 0.3 s at 100 000 entries and within 3 s at 1 000 000.
//
// Each iteration also writes the finished bytes with one write, and the run
// reports the ratio, so that a noisy machine moves both together. The two
// sides take turns going first.
//   safe:1  both through a save file (sync, rename), as the handlers write:
//           the figure a user waits for;
//   safe:0  both into a plain file without the sync, which leaves the
//           formatting cost most exposed.
#include "export/csv_writer.h"
#include "export/text_export.h"
#include "export/write_all.h"
#include "figures.h"
#include "log/log_entries.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct Budget {
    long entries;
    double seconds;
};
constexpr Budget budgets[] = {{100'000, 0.3}, {1'000'000, 3.0}};

const QString& source_file() {
    static const QString file = QStringLiteral("/data/recordings/night 1, take 2.wav");
    return file;
}

// Ordinary entries with a share of quoting and non-ASCII text.
const LogEntries& log_of(long count) {
    static std::map<long, LogEntries> logs;
    LogEntries& log = logs[count];
    if (!log.empty())
        return log;
    const QString tags[] = {QStringLiteral("voice"), QStringLiteral("knock"), QString(),
                            QStringLiteral("door, back"), QStringLiteral("Tür")};
    const QString notes[] = {QStringLiteral("faint word near the door"),
                             QStringLiteral("she said \"wait\" twice"), QString(),
                             QStringLiteral("footsteps upstairs, then silence"),
                             QStringLiteral("声が聞こえる — close to the microphone")};
    for (long i = 0; i < count; ++i) {
        const long tenths = i * 7;
        const long whole = tenths / 10;
        log.append({QStringLiteral("%1:%2")
                        .arg(whole / 60, 2, 10, QLatin1Char('0'))
                        .arg(whole % 60, 2, 10, QLatin1Char('0')),
                    double(tenths * 100 + i % 100) / 1000.0, tags[i % 5], notes[(i / 5) % 5]});
    }
    return log;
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

// Median export time through the save file per format and log length, for
// the budgets printed at the end.
std::map<std::pair<std::string, long>, double>& safe_medians() {
    static std::map<std::pair<std::string, long>, double> all;
    return all;
}

using Sink = bool (*)(const QString&, const Write&);
using Export = std::function<bool(const LogEntries&, const QString&, Sink)>;

// `run_export` writes the log to a path through the sink it is given, as the
// handler does; `bytes` are what it writes.
void compare(benchmark::State& state, const char* format, const Export& run_export,
             const std::function<QByteArray(const LogEntries&)>& render) {
    const LogEntries& log = log_of(state.range(0));
    const QByteArray bytes = render(log);
    const bool safe = state.range(1) != 0;
    const Sink sink = safe ? save : plain;
    const QString export_path = target("export");
    const QString baseline_path = target("baseline");
    std::vector<double> exports;
    std::vector<double> baselines;
    const auto time_baseline = [&] {
        baselines.push_back(seconds_of(
            [&] { return sink(baseline_path, [&](QIODevice& d) { return write_all(d, bytes); }); },
            state));
    };
    const auto time_export = [&] {
        exports.push_back(seconds_of([&] { return run_export(log, export_path, sink); }, state));
        state.SetIterationTime(exports.back());
    };
    bool baseline_first = true;
    for (auto _ : state) {
        QFile::remove(export_path);
        QFile::remove(baseline_path);
        // Each side starts with nothing left to write back, as a sync pays for
        // every dirty page of the file system, not only its own file's.
        ::sync();
        baseline_first ? time_baseline() : time_export();
        ::sync();
        baseline_first ? time_export() : time_baseline();
        baseline_first = !baseline_first;
    }
    if (QFileInfo(export_path).size() != bytes.size())
        state.SkipWithError("the export wrote other bytes than the baseline");
    QFile::remove(export_path);
    QFile::remove(baseline_path);
    const double exported = median(exports);
    const double baseline = median(baselines);
    if (safe)
        safe_medians()[{format, state.range(0)}] = exported;
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["MB"] = double(bytes.size()) / 1e6;
    state.counters["baseline_ms"] = baseline * 1e3;
    state.counters["export_ms"] = exported * 1e3;
    state.counters["ratio"] = exported / baseline;
}

QByteArray csv_bytes(const LogEntries& log) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    write_csv(buffer, log, source_file());
    return buffer.data();
}

void csv_export(benchmark::State& state) {
    compare(
        state, "CSV",
        [](const LogEntries& log, const QString& path, Sink sink) {
            return sink(path,
                        [&](QIODevice& device) { return write_csv(device, log, source_file()); });
        },
        csv_bytes);
}

void txt_export(benchmark::State& state) {
    // As the handler does it: the whole text first, then the file.
    compare(
        state, "TXT",
        [](const LogEntries& log, const QString& path, Sink sink) {
            const QByteArray text = render_text(log, source_file());
            return sink(path, [&](QIODevice& device) { return write_all(device, text); });
        },
        [](const LogEntries& log) { return render_text(log, source_file()); });
}

} // namespace

// Args: entries, and 1 through the save file as the handlers write or 0 into
// a plain file.
BENCHMARK(csv_export)
    ->ArgNames({"entries", "safe"})
    ->Args({100'000, 1})
    ->Args({1'000'000, 1})
    ->Args({1'000'000, 0})
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(txt_export)
    ->ArgNames({"entries", "safe"})
    ->Args({100'000, 1})
    ->Args({1'000'000, 1})
    ->Args({1'000'000, 0})
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Budgets verdict;
    for (const char* format : {"CSV", "TXT"}) {
        for (const Budget& budget : budgets) {
            const auto found = safe_medians().find({format, budget.entries});
            if (found == safe_medians().end())
                continue;
            const std::string what =
                std::string(format) + " export at " + std::to_string(budget.entries) + " entries";
            verdict.check(what.c_str(), found->second, budget.seconds, "s");
        }
    }
    return verdict.exit_status();
}
