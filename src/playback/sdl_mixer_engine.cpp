#include "playback/sdl_mixer_engine.h"

#include <QFile>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>

namespace {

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
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, MIX_DEFAULT_CHANNELS, 2048) != 0) {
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
SdlMixerEngine::~SdlMixerEngine() = default;

void SdlMixerEngine::open() {
    if (!device)
        device.emplace();
}

void SdlMixerEngine::load(const QString& path) {
    if (!device)
        throw AudioError("The audio device is not open.");
    // encodeName keeps names that are not valid UTF-8 openable.
    Mix_Music* loaded = Mix_LoadMUS(QFile::encodeName(path).constData());
    if (!loaded)
        throw_sdl_error();
    // Only now that the new music exists does the earlier one go.
    Mix_HaltMusic();
    music.reset(loaded);
    has_position = false;
}

void SdlMixerEngine::play() {
    if (!music)
        throw AudioError("No music is loaded.");
    if (Mix_PlayMusic(music.get(), 1) != 0)
        throw_sdl_error();
    // Playing over a paused stream leaves it paused.
    Mix_ResumeMusic();
    has_position = true;
}

void SdlMixerEngine::pause() {
    Mix_PauseMusic();
}

void SdlMixerEngine::resume() {
    Mix_ResumeMusic();
}

void SdlMixerEngine::halt() {
    Mix_HaltMusic();
    has_position = false;
}

std::int64_t SdlMixerEngine::position_ms() const {
    if (!music || !has_position)
        return -1;
    const double seconds = Mix_GetMusicPosition(music.get());
    if (!(seconds >= 0.0))
        return -1;
    return std::llround(seconds * 1000.0);
}
