// The cost of one capture in a short and in a long log, the view's layout,
// scrolling and repaint included, and the memory a long log takes. Budgets:
// Add Timestamp with its repaint within 4 ms at 100 000 entries (a quarter of
// a 60 Hz frame) and the whole program within 80 MB resident at 100 000.
#include "app/app.h"
#include "fake_audio_engine.h"
#include "fake_prompts.h"
#include "figures.h"
#include "log/capture.h"
#include "log/log_entries.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <malloc.h>

namespace {

constexpr int adds_per_run = 300;
constexpr long budget_entries = 100'000;
constexpr double add_budget_ms = 4.0;
constexpr double resident_budget_mb = 80.0;

// Resident memory of this process in bytes.
double resident_bytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) * 1024.0;
    return 0.0;
}

// Counts the paints of a widget, to show that each add was drawn.
class PaintCounter final : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// A capture as typed: texts in buffers of their own, tags from a small
// vocabulary, every note different and captures over a second apart.
LogEntry typed_entry(long i) {
    static const char* const tags[] = {"voice", "door", "steps", "voice", "wind"};
    return make_log_entry(static_cast<double>(i) * 1.37, QString::fromLatin1(tags[i % 5]),
                          QStringLiteral("faint word near the door %1").arg(i));
}

double thread_cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Median time of one add per view and log length, for the ratios and the
// budget printed at the end.
std::map<std::pair<std::string, long>, double>& medians() {
    static std::map<std::pair<std::string, long>, double> all;
    return all;
}

// Resident memory in MB per log length.
std::map<long, double>& resident_mb() {
    static std::map<long, double> all;
    return all;
}

// Times each add, followed by the event processing that lays out and
// repaints the view, on a view holding state.range(0) entries. What comes
// before an add, such as typing, is done and drawn untimed.
// With events_timed false, only the handler is timed and the repaint that
// follows runs untimed.
template <typename Before, typename Add>
void time_adds(benchmark::State& state, const char* name, QAbstractItemView* view, Before before,
               Add add, bool events_timed = true) {
    PaintCounter counter;
    view->viewport()->installEventFilter(&counter);
    std::vector<double> wall;
    std::vector<double> cpu;
    for (auto _ : state) {
        state.PauseTiming();
        before();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        QElapsedTimer timer;
        const double cpu_start = thread_cpu_seconds();
        timer.start();
        add();
        if (events_timed)
            QCoreApplication::processEvents();
        const double elapsed = static_cast<double>(timer.nsecsElapsed()) * 1e-9;
        cpu.push_back(thread_cpu_seconds() - cpu_start);
        if (!events_timed) {
            state.PauseTiming();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
        state.SetIterationTime(elapsed);
        wall.push_back(elapsed);
    }
    view->viewport()->removeEventFilter(&counter);
    const double wall_median = median(wall);
    medians()[{name, state.range(0)}] = wall_median;
    state.counters["median_us"] = wall_median * 1e6;
    state.counters["median_cpu_us"] = median(cpu) * 1e6;
    state.counters["paints_per_add"] = static_cast<double>(counter.paints) / adds_per_run;
    state.counters["rows"] = static_cast<double>(view->model()->rowCount());
}

// Add Timestamp in the window, shown, with state.range(0) entries captured.
void add_in_window(benchmark::State& state, const char* name, bool events_timed) {
    FakeAudioEngine engine;
    FakePrompts prompts;
    App app(engine, prompts);
    app.current_file = QStringLiteral("/recordings/night.ogg");
    app.is_playing = true;
    for (long i = 0; i < state.range(0); ++i)
        app.entries->append(typed_entry(i));
    app.show();
    if (!QTest::qWaitForWindowExposed(&app))
        state.SkipWithError("window not exposed");
    app.tree->scrollToBottom();
    QCoreApplication::processEvents();
    long next = state.range(0);
    time_adds(
        state, name, app.tree,
        [&] {
            engine.position = static_cast<std::int64_t>(next++) * 1370;
            app.tag_entry->setText(QStringLiteral("voice"));
            app.note_entry->setText(QStringLiteral("faint word near the door"));
        },
        [&] { app.add_timestamp(); }, events_timed);
}

void BM_add_timestamp(benchmark::State& state) {
    add_in_window(state, "window", true);
}

// The handler alone: the capture, the model, the view's bookkeeping and the
// scroll, without the repaint that Qt later makes once for any number of adds.
void BM_add_timestamp_handler(benchmark::State& state) {
    add_in_window(state, "handler", false);
}

// A QTreeView set up for a flat list, as the window would otherwise use,
// with the same captures: for comparison.
void BM_add_tree_view(benchmark::State& state) {
    LogEntries entries;
    for (long i = 0; i < state.range(0); ++i)
        entries.append(typed_entry(i));
    QTreeView view;
    view.setRootIsDecorated(false);
    view.setItemsExpandable(false);
    view.setUniformRowHeights(true);
    view.setModel(&entries);
    view.resize(784, 342);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        state.SkipWithError("window not exposed");
    view.scrollToBottom();
    QCoreApplication::processEvents();
    long next = state.range(0);
    time_adds(
        state, "tree view", &view, [] {},
        [&] {
            entries.append(typed_entry(next++));
            view.scrollToBottom();
        });
}

// Resident memory of the whole program, the window shown, with
// state.range(0) entries in its log.
void BM_memory(benchmark::State& state) {
    for (auto _ : state) {
        // Hands back what an earlier run freed, so that it is not counted here.
        malloc_trim(0);
        const double before = resident_bytes();
        FakeAudioEngine engine;
        FakePrompts prompts;
        App app(engine, prompts);
        app.show();
        if (!QTest::qWaitForWindowExposed(&app))
            state.SkipWithError("window not exposed");
        for (long i = 0; i < state.range(0); ++i)
            app.entries->append(typed_entry(i));
        app.add_timestamp();
        QCoreApplication::processEvents();
        const double after = resident_bytes();
        resident_mb()[state.range(0)] = after / 1e6;
        state.counters["resident_MB"] = after / 1e6;
        state.counters["start_MB"] = before / 1e6;
        state.counters["bytes_per_entry"] = (after - before) / static_cast<double>(state.range(0));
        state.counters["rows"] = static_cast<double>(app.entries->rowCount());
    }
}

} // namespace

// Memory first, while nothing else has grown the heap; the budget's length
// first of all.
BENCHMARK(BM_memory)
    ->Arg(budget_entries)
    ->Arg(1'000'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_add_timestamp)
    ->Arg(1'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Iterations(adds_per_run)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_add_timestamp_handler)
    ->Arg(1'000)
    ->Arg(100'000)
    ->Iterations(adds_per_run)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_add_tree_view)
    ->Arg(1'000)
    ->Arg(100'000)
    ->Iterations(adds_per_run)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Flat means the long log costs what the short one does.
    const auto& all = medians();
    for (const char* name : {"window", "handler", "tree view"}) {
        const auto shortlog = all.find({name, 1'000});
        const auto longlog = all.find({name, 100'000});
        if (shortlog != all.end() && longlog != all.end())
            std::printf("%s: median add at 100000 entries / at 1000 = %.2f\n", name,
                        longlog->second / shortlog->second);
        const auto million = all.find({name, 1'000'000});
        if (shortlog != all.end() && million != all.end())
            std::printf("%s: median add at 1000000 entries / at 1000 = %.2f\n", name,
                        million->second / shortlog->second);
    }
    for (const auto& [entries, mb] : resident_mb())
        std::printf("resident memory at %ld entries: %.0f MB\n", entries, mb);
    Budgets budgets;
    const auto add = all.find({"window", budget_entries});
    if (add != all.end())
        budgets.check("Add Timestamp with its repaint at 100000 entries", add->second * 1e3,
                      add_budget_ms, "ms");
    const auto resident = resident_mb().find(budget_entries);
    if (resident != resident_mb().end())
        budgets.check("resident memory at 100000 entries", resident->second, resident_budget_mb,
                      "MB");
    return budgets.exit_status();
}
