#pragma once

#include "playback/audio_engine.h"

#include <memory>
#include <optional>

struct _Mix_Music;

// The engine over SDL2_mixer's single music stream.
class SdlMixerEngine final : public AudioEngine {
public:
    SdlMixerEngine();
    ~SdlMixerEngine() override;
    SdlMixerEngine(const SdlMixerEngine&) = delete;
    SdlMixerEngine& operator=(const SdlMixerEngine&) = delete;

    void open() override;
    void load(const QString& path) override;
    void play() override;
    void pause() override;
    void resume() override;
    void halt() override;
    std::int64_t position_ms() const override;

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
        void operator()(_Mix_Music* music) const noexcept;
    };

    // Declared before the music, so that the music is freed first.
    std::optional<Device> device;
    std::unique_ptr<_Mix_Music, MusicDeleter> music;
    // The mixer's position is not to be trusted for music that has not been
    // played since it was loaded or halted (a WAV reports its length, and a
    // halted stream its last position).
    bool has_position = false;
};
