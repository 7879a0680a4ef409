#include "playback/sdl_mixer_engine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int buffer_frames = 2048;

// The finished hook takes no argument, so it finds the engine here.
SdlMixerEngine* open_engine = nullptr;

[[noreturn]] void throw_sdl_error() {
    throw AudioError(SDL_GetError());
}

} // namespace

SdlMixerEngine::Device::Device() {
    // Without this SDL takes SIGINT and SIGTERM for itself, and the program
    // would no longer end when asked to.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        throw_sdl_error();
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, MIX_DEFAULT_CHANNELS,
                      buffer_frames) != 0) {
        const std::string message = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_Quit();
        throw AudioError(message);
    }
}

SdlMixerEngine::Device::~Device() {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_Quit();
}

void SdlMixerEngine::MusicDeleter::operator()(Mix_Music* m) const noexcept {
    Mix_FreeMusic(m);
}

SdlMixerEngine::SdlMixerEngine() = default;

SdlMixerEngine::~SdlMixerEngine() {
    if (!device)
        return;
    // Once these return, the mixer's thread no longer reaches this object.
    Mix_HookMusicFinished(nullptr);
    Mix_SetPostMix(nullptr, nullptr);
    open_engine = nullptr;
}

void SdlMixerEngine::open() {
    if (device)
        return;
    if (open_engine)
        throw AudioError("The audio device is already open.");
    device.emplace();
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    frame_bytes = SDL_AUDIO_BITSIZE(format) / 8 * channels;
    open_engine = this;
    Mix_SetPostMix(&SdlMixerEngine::count_mixed, this);
    Mix_HookMusicFinished(&SdlMixerEngine::music_finished);
}

void SdlMixerEngine::load(const std::string& path) {
    if (!device)
        throw AudioError("The audio device is not open.");
    Mix_Music* loaded = Mix_LoadMUS(path.c_str());
    if (!loaded)
        throw_sdl_error();
    // Only now that the new music exists does the earlier one go.
    Mix_HaltMusic();
    music.reset(loaded);
    set_run(Run::none);
}

void SdlMixerEngine::play() {
    if (!music)
        throw AudioError("No music is loaded.");
    // The earlier run stops before the clock restarts, so that none of its
    // buffers is counted in the new one. Mix_PlayMusic also ends a pause.
    Mix_HaltMusic();
    set_run(Run::playing);
    if (Mix_PlayMusic(music.get(), 1) != 0) {
        const std::string message = Mix_GetError();
        set_run(Run::none);
        throw AudioError(message);
    }
}

void SdlMixerEngine::pause() {
    Mix_PauseMusic();
}

void SdlMixerEngine::resume() {
    Mix_ResumeMusic();
}

void SdlMixerEngine::halt() {
    Mix_HaltMusic();
    set_run(Run::none);
}

std::int64_t SdlMixerEngine::position_ms() const {
    Clock now_clock;
    {
        std::lock_guard lock(clock_mutex);
        now_clock = clock;
    }
    const double rate = frequency;
    double seconds = static_cast<double>(now_clock.frames - now_clock.last_frames) / rate;
    switch (now_clock.run) {
    case Run::none:
        return -1;
    case Run::finished:
        // The last buffer went partly unheard and was not counted; the
        // decoder, having read everything, knows where the music ended.
        seconds = std::max(Mix_GetMusicPosition(music.get()),
                           static_cast<double>(now_clock.frames) / rate);
        break;
    case Run::playing:
        if (now_clock.last_frames > 0) {
            // The buffer handed over last is sounding now: move through it
            // with the clock, but never past its end.
            const double sounding = std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                                                  now_clock.last_time)
                                        .count();
            seconds += std::min(sounding, static_cast<double>(now_clock.last_frames) / rate);
        }
        break;
    }
    return std::llround(seconds * 1000.0);
}

void SdlMixerEngine::set_run(Run run) {
    std::lock_guard lock(clock_mutex);
    clock = Clock{};
    clock.run = run;
}

void SdlMixerEngine::count_mixed(void* engine, std::uint8_t*, int length) {
    auto* self = static_cast<SdlMixerEngine*>(engine);
    // Mixing holds the device lock, so the music cannot start, pause or stop
    // between these calls and the mix they describe.
    const bool sounding = Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0;
    std::lock_guard lock(self->clock_mutex);
    Clock& c = self->clock;
    c.last_frames = 0;
    if (c.run != Run::playing || !sounding)
        return;
    c.last_frames = length / self->frame_bytes;
    c.frames += c.last_frames;
    c.last_time = std::chrono::steady_clock::now();
}

void SdlMixerEngine::music_finished() {
    if (!open_engine)
        return;
    std::lock_guard lock(open_engine->clock_mutex);
    if (open_engine->clock.run == Run::playing)
        open_engine->clock.run = Run::finished;
}
