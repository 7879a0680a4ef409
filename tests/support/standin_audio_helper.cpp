// A stand-in for the audio helper that fails on request, so that every
// recovery path of the window's side can be tested without real decoder
// faults. It speaks the helper's protocol and plays nothing.
//
// A loaded file's name chooses the fault of later requests:
//   crash-on-load, hang-on-load          the load itself
//   crash-on-play, hang-on-play          Play of that file
//   crash-on-pause, hang-on-pause        Pause, likewise Resume and Halt
//   crash-while-playing,
//   hang-while-playing                   a position reading once it plays
//   unplayable                           the load fails with a text
// A crash is SIGKILL to itself; a hang waits for ever.
//
// Options: --open=ok|fail|crash|hang (the device opening), and --log=FILE,
// which gets "<pid> <request>" for each request and "<pid> ready" at start.
#include "playback/audio_helper.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

[[noreturn]] void crash() {
    raise(SIGKILL);
    _exit(1);
}

[[noreturn]] void hang() {
    for (;;)
        pause();
}

class StandInEngine {
public:
    std::string open_mode = "ok";
    FILE* log = nullptr;

    void note(std::string_view what) const {
        if (!log)
            return;
        std::fprintf(log, "%d %.*s\n", static_cast<int>(getpid()), static_cast<int>(what.size()),
                     what.data());
        std::fflush(log);
    }

    void open() {
        if (open_mode == "fail")
            throw AudioError("No audio device here.");
        if (open_mode == "crash")
            crash();
        if (open_mode == "hang")
            hang();
        note("ready");
    }
    void load(const std::string& path) {
        note("load " + path);
        fault_if("crash-on-load", "hang-on-load", path);
        if (path.find("unplayable") != std::string::npos)
            throw AudioError("Unrecognized audio format.");
        music = path;
        playing = false;
    }
    void play() {
        note("play");
        if (music.empty())
            throw AudioError("No music is loaded.");
        fault_if("crash-on-play", "hang-on-play", music);
        playing = true;
    }
    void pause() { control("pause"); }
    void resume() { control("resume"); }
    void halt() {
        control("halt");
        playing = false;
    }
    std::int64_t position_ms() const {
        note("position");
        if (playing)
            fault_if("crash-while-playing", "hang-while-playing", music);
        return playing ? 1234 : -1;
    }

private:
    static void fault_if(const char* crash_mark, const char* hang_mark, const std::string& name) {
        if (name.find(crash_mark) != std::string::npos)
            crash();
        if (name.find(hang_mark) != std::string::npos)
            hang();
    }
    void control(const char* request) {
        note(request);
        fault_if("crash-on-pause", "hang-on-pause", music);
    }

    std::string music;
    bool playing = false;
};

} // namespace

int main(int argc, char* argv[]) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    StandInEngine engine;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option.starts_with("--open="))
            engine.open_mode = option.substr(7);
        else if (option.starts_with("--log="))
            engine.log = std::fopen(argv[i] + 6, "a");
    }
    return serve(engine, STDIN_FILENO);
}
