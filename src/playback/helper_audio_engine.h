#pragma once

#include "playback/audio_engine.h"
#include "playback/audio_protocol.h"

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// The engine in a helper process (corvane-audio, audio_protocol.h), so that
// no recording, however damaged, can crash or freeze the window's process.
//
// Every request has a deadline. When the helper dies or misses one, it is
// ended and a new one started with the earlier music loaded again, and the
// operation fails with a reason a person understands; a position reading
// that finds it reports through on_playback_lost instead.
class HelperAudioEngine final : public AudioEngine {
public:
    struct Deadlines {
        std::chrono::milliseconds open{5000}; // also loading the music again
        std::chrono::milliseconds load{5000};
        std::chrono::milliseconds play{5000};    // the first decoding happens here
        std::chrono::milliseconds control{1000}; // pause, resume, halt
        std::chrono::milliseconds position{1000};
    };

    explicit HelperAudioEngine(std::string program, std::vector<std::string> arguments = {});
    HelperAudioEngine(std::string program, std::vector<std::string> arguments, Deadlines deadlines);
    ~HelperAudioEngine() override;
    HelperAudioEngine(const HelperAudioEngine&) = delete;
    HelperAudioEngine& operator=(const HelperAudioEngine&) = delete;

    // The helper installed with the program: beside it in a build tree,
    // in its libexec folder once installed.
    static std::string installed_helper();
    // The same for a program in `program_folder`.
    static std::string helper_in(const std::string& program_folder);

    // Starts the helper, which opens the audio device while the caller goes
    // on; open waits for its answer. Failing to start is reported by open.
    void start();

    void open() override;
    void load(const QString& path) override;
    void play() override;
    void pause() override;
    void resume() override;
    void halt() override;
    std::int64_t position_ms() const override;

    // The running helper's process id, or -1.
    pid_t helper_pid() const;

private:
    // A running helper process and the window's end of its channel. Ending
    // it closes the channel, gives the helper a moment to close the device,
    // then kills and reaps it.
    class Process {
    public:
        Process(const std::string& program, const std::vector<std::string>& arguments);
        ~Process();
        Process(const Process&) = delete;
        Process& operator=(const Process&) = delete;

        // Ends it at once, for a helper that is stuck or gone.
        void kill();
        // True when it has closed its end or sent what nobody asked for.
        bool gone() const;

        pid_t pid;
        int channel;
        bool ready = false; // it said the device is open
    };

    // Reason texts for a helper that died, and for one that missed its
    // deadline ("%s" stands for the deadline).
    struct Lost {
        const char* died;
        const char* late;
    };

    // Sends a request and waits for its reply; a send that fails means the
    // helper has gone.
    audio_protocol::Received exchange(const std::string& request, std::string& reply,
                                      std::chrono::milliseconds deadline) const;
    // Sends a request and returns what follows "ok" in its reply.
    std::string call(const std::string& request, std::chrono::milliseconds deadline,
                     const Lost& lost) const;
    // Waits for the helper's first word: the device is open, or why not.
    void await_ready() const;
    // Starts a helper, waits until it is ready and loads the music again.
    void start_helper() const;
    // A helper that is gone is replaced before a request goes out.
    void ensure_running() const;
    // Ends the helper and starts another with the earlier music; a helper
    // that cannot be started stays missing until the next operation.
    void recover() const;

    std::string program;
    std::vector<std::string> arguments;
    Deadlines deadlines;
    mutable std::optional<Process> helper;
    mutable std::string start_failure;
    // The music the helper holds, as path bytes, loaded again after a restart.
    mutable std::string music;
};
