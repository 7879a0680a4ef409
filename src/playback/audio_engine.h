#pragma once

#include "playback/audio_error.h"

#include <QString>

#include <cstdint>
#include <functional>

// The one music stream the program plays. Every operation but position_ms
// throws AudioError on failure.
class AudioEngine {
public:
    virtual ~AudioEngine() = default;

    virtual void open() = 0;
    // On failure the earlier music stays loaded.
    virtual void load(const QString& path) = 0;
    // Starts the current music from its beginning, once.
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void halt() = 0;
    // Position in the current music in whole milliseconds; negative when the
    // engine has no position to give.
    virtual std::int64_t position_ms() const = 0;

    // Told, with the reason, when playback stopped by itself while no
    // operation ran: the engine failed and was started again, the music
    // loaded but stopped. Called from within position_ms.
    std::function<void(const QString& reason)> on_playback_lost;
};
