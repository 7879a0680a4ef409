#pragma once

#include "playback/audio_error.h"

#include <SDL_mixer.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// The engine over SDL2_mixer's single music stream, run by the audio helper.
// Every operation but position_ms throws AudioError on failure. SDL's audio
// state is global to the process, so at most one of these may be open at a
// time.
//
// The position is counted from the frames of music the mixer hands to the
// device. The mixer's own reading (Mix_GetMusicPosition) tells how far the
// decoder has read ahead, which moves in steps of up to half a second for a
// recording at a low sample rate.
class SdlMixerEngine final {
public:
    SdlMixerEngine();
    ~SdlMixerEngine();
    SdlMixerEngine(const SdlMixerEngine&) = delete;
    SdlMixerEngine& operator=(const SdlMixerEngine&) = delete;

    void open();
    // `path` is the file name's bytes. On failure the earlier music stays.
    void load(const std::string& path);
    // Starts the current music from its beginning, once.
    void play();
    void pause();
    void resume();
    void halt();
    // Position in the current music in whole milliseconds; negative when
    // there is none (nothing played since the load or the halt).
    std::int64_t position_ms() const;

private:
    // SDL's audio subsystem and the mixer's device, open for the object's life.
    class Device {
    public:
        Device();
        ~Device();
        Device(const Device&) = delete;
        Device& operator=(const Device&) = delete;
    };
    struct MusicDeleter {
        void operator()(Mix_Music* music) const noexcept;
    };
    // none: not played since it was loaded or halted, so no position (the
    // mixer's reading is then a WAV's length or the last position before a
    // halt). playing: played, paused or not. finished: ran to its end.
    enum class Run { none, playing, finished };
    struct Clock {
        Run run = Run::none;
        std::int64_t frames = 0;      // music frames handed to the device since Play
        std::int64_t last_frames = 0; // music frames in the buffer now sounding
        std::chrono::steady_clock::time_point last_time;
    };

    // Both run on the mixer's thread, or on ours inside a mixer call, always
    // with the audio device locked.
    static void count_mixed(void* engine, std::uint8_t* stream, int length);
    static void music_finished();

    void set_run(Run run);

    // Declared before the music, so that the music is freed first.
    std::optional<Device> device;
    std::unique_ptr<Mix_Music, MusicDeleter> music;
    int frequency = 0;
    int frame_bytes = 0;
    // Taken inside the device lock, never around a mixer call.
    mutable std::mutex clock_mutex;
    Clock clock;
};
