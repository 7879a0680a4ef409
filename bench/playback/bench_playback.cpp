// How far the real engine's position strays from the time the music has
// played by the wall clock, over pauses and resumes, under SDL's dummy audio
// driver: in this process and through the audio helper, side by side. Then
// what a position reading through the helper costs (budget: a median well
// under 1 ms) and what one run of the position refresh costs.
#include "app/app.h"
#include "fake_audio_engine.h"
#include "fake_prompts.h"
#include "figures.h"
#include "playback/helper_audio_engine.h"
#include "playback/sdl_mixer_engine.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QTemporaryDir>
#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int cycles = 5;
constexpr auto played_per_cycle = std::chrono::milliseconds(1600);
constexpr auto paused_per_cycle = std::chrono::milliseconds(400);
constexpr auto sample_every = std::chrono::milliseconds(5);

// A mono 16-bit WAV of a quiet 440 Hz tone.
void write_wav(const std::string& path, int rate, int seconds) {
    const std::uint32_t frames = static_cast<std::uint32_t>(rate) * seconds;
    std::ofstream out(path, std::ios::binary);
    auto put = [&out](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.put(static_cast<char>(value >> (8 * i) & 0xff));
    };
    out.write("RIFF", 4);
    put(36 + frames * 2, 4);
    out.write("WAVEfmt ", 8);
    put(16, 4);
    put(1, 2); // PCM
    put(1, 2); // mono
    put(static_cast<std::uint32_t>(rate), 4);
    put(static_cast<std::uint32_t>(rate) * 2, 4);
    put(2, 2);
    put(16, 2);
    out.write("data", 4);
    put(frames * 2, 4);
    for (std::uint32_t i = 0; i < frames; ++i)
        put(static_cast<std::uint16_t>(
                static_cast<std::int16_t>(3000 * std::sin(2 * std::numbers::pi * 440 * i / rate))),
            2);
}

// The audio device's own clock, from the times at which it asks for its
// buffers: SDL's dummy driver sleeps a whole number of milliseconds per
// buffer, so it does not keep time with the wall clock.
class DeviceClock {
public:
    DeviceClock() { Mix_RegisterEffect(MIX_CHANNEL_POST, &DeviceClock::tick, nullptr, this); }
    ~DeviceClock() { Mix_UnregisterEffect(MIX_CHANNEL_POST, &DeviceClock::tick); }
    DeviceClock(const DeviceClock&) = delete;
    DeviceClock& operator=(const DeviceClock&) = delete;

    // Seconds of sound the device takes in per second of wall time.
    double speed() const {
        int frequency = 0;
        Uint16 format = 0;
        int channels = 0;
        Mix_QuerySpec(&frequency, &format, &channels);
        const double frames =
            static_cast<double>(bytes - last_bytes) / (SDL_AUDIO_BITSIZE(format) / 8 * channels);
        const double seconds = std::chrono::duration<double>(Clock::duration(last - first)).count();
        return frames / frequency / seconds;
    }

private:
    static void tick(int, void*, int length, void* self_) {
        auto* self = static_cast<DeviceClock*>(self_);
        const Clock::rep now = Clock::now().time_since_epoch().count();
        if (self->first == 0)
            self->first = now;
        self->last = now;
        self->last_bytes = length;
        self->bytes += length;
    }
    std::atomic<Clock::rep> first{0};
    std::atomic<Clock::rep> last{0};
    std::atomic<std::int64_t> bytes{0};
    std::atomic<int> last_bytes{0};
};

double ms_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// A 12 s WAV for the runs below, for the life of the program.
const std::string& long_wav() {
    static QTemporaryDir folder;
    static const std::string path = [] {
        const std::string made = folder.filePath(QStringLiteral("long.wav")).toStdString();
        write_wav(made, 44100, 12);
        return made;
    }();
    return path;
}

// Position minus the time played so far by the wall clock, sampled every
// 5 ms over 5 cycles of 1.6 s playing and 0.4 s paused. Counters: the largest
// error at any sample and the error at the end of each cycle (just before
// Resume, when both stand still).
template <class Engine> void measure_position_error(benchmark::State& state, Engine& engine) {
    for (auto _ : state) {
        struct Sample {
            double position;
            double played; // by the wall clock
        };
        std::vector<Sample> samples;
        double played_ms = 0.0; // by the wall clock, before the current run
        engine.play();
        Clock::time_point run_start = Clock::now();
        auto sample = [&](bool playing) {
            const double played = played_ms + (playing ? ms_between(run_start, Clock::now()) : 0.0);
            samples.push_back({static_cast<double>(engine.position_ms()), played});
            return samples.back().position - played;
        };
        for (int cycle = 1; cycle <= cycles; ++cycle) {
            const Clock::time_point pause_at = run_start + played_per_cycle;
            while (Clock::now() < pause_at) {
                sample(true);
                std::this_thread::sleep_for(sample_every);
            }
            engine.pause();
            played_ms += ms_between(run_start, Clock::now());
            const Clock::time_point resume_at = Clock::now() + paused_per_cycle;
            double error = 0.0;
            while (Clock::now() < resume_at) {
                error = sample(false);
                std::this_thread::sleep_for(sample_every);
            }
            state.counters["cycle_" + std::to_string(cycle) + "_end_ms"] = error;
            engine.resume();
            run_start = Clock::now();
        }
        engine.halt();
        double largest = 0.0;
        for (const Sample& s : samples)
            largest = std::max(largest, std::abs(s.position - s.played));
        state.counters["max_abs_error_ms"] = largest;
    }
}

// The engine in this process, with the device's own clock beside it: how
// much faster than the wall clock it runs, which the position follows.
void position_error_in_process(benchmark::State& state) {
    SdlMixerEngine engine;
    engine.open();
    engine.load(long_wav());
    DeviceClock device;
    measure_position_error(state, engine);
    state.counters["device_gain_pct"] = (device.speed() - 1.0) * 100.0;
}
BENCHMARK(position_error_in_process)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same through the audio helper, as the program plays.
void position_error_through_helper(benchmark::State& state) {
    HelperAudioEngine engine(CORVANE_AUDIO_HELPER);
    engine.open();
    engine.load(QString::fromStdString(long_wav()));
    measure_position_error(state, engine);
}
BENCHMARK(position_error_through_helper)->Iterations(1)->Unit(benchmark::kMillisecond);

std::vector<double>& round_trips_us() {
    static std::vector<double> times;
    return times;
}

// One position reading through the helper while the music plays: the
// request, the helper's answer and the reply.
void position_round_trip(benchmark::State& state) {
    HelperAudioEngine engine(CORVANE_AUDIO_HELPER);
    engine.open();
    engine.load(QString::fromStdString(long_wav()));
    engine.play();
    std::vector<double>& times = round_trips_us();
    times.clear();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(engine.position_ms());
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    state.counters["median_us"] = median(times);
}
BENCHMARK(position_round_trip)->Iterations(20000)->Unit(benchmark::kMicrosecond);

// Removes the refresh timers the runs below armed, so that they neither
// pile up nor fire.
void drop_pending_ticks() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    for (QObject* child : dispatcher->children())
        if (qstrcmp(child->metaObject()->className(), "QSingleShotTimer") == 0)
            delete child;
}

// One refresh while a file plays: a position reading, the text, the timer.
void tick(benchmark::State& state) {
    FakeAudioEngine engine;
    FakePrompts prompts;
    App app(engine, prompts);
    prompts.answers.enqueue(QStringLiteral("/music/take.wav"));
    app.load_audio();
    app.play();
    engine.position = 61500;
    std::int64_t runs = 0;
    for (auto _ : state) {
        app._tick();
        if (++runs % 1024 == 0) {
            state.PauseTiming();
            drop_pending_ticks();
            state.ResumeTiming();
        }
    }
    drop_pending_ticks();
    if (app.time_var.get() != QStringLiteral("01:01"))
        state.SkipWithError("the refresh showed the wrong text");
}
BENCHMARK(tick);

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Budgets budgets;
    if (!round_trips_us().empty())
        budgets.check("position reading through the audio helper, median",
                      median(round_trips_us()) / 1000.0, 1.0, "ms");
    return budgets.exit_status();
}
