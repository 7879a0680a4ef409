// App's transport handlers and the position clock.
#include "app/app.h"
#include "app/prompts.h"
#include "playback/audio_engine.h"
#include "playback/time_text.h"

#include <QFileInfo>
#include <QLabel>
#include <QTimer>

namespace {

void show_failure(Prompts& prompts, const char* first_line, const AudioError& failure) {
    prompts.error(QStringLiteral("Error"), QLatin1String(first_line) + QLatin1Char('\n') +
                                               QString::fromUtf8(failure.what()));
}

} // namespace

void App::load_audio() {
    const QString path = prompts.open_file(
        {QStringLiteral("Audio (*.mp3 *.wav *.ogg)"), QStringLiteral("All files (*.*)")});
    if (path.isEmpty())
        return;
    try {
        engine.load(path);
    } catch (const AudioError& failure) {
        show_failure(prompts, "Failed to load audio:", failure);
        return;
    }
    current_file = path;
    is_playing = false;
    file_label->setText(QFileInfo(path).fileName());
    clear_log();
}

void App::play() {
    if (!file_loaded()) {
        prompts.information(QStringLiteral("Load audio"),
                            QStringLiteral("Load an audio file first."));
        return;
    }
    try {
        engine.play();
        is_playing = true;
    } catch (const AudioError& failure) {
        show_failure(prompts, "Failed to play:", failure);
    }
}

void App::pause() {
    if (!is_playing)
        return;
    try {
        engine.pause();
    } catch (const AudioError& failure) {
        show_failure(prompts, "Failed to pause:", failure);
    }
}

void App::resume() {
    try {
        engine.resume();
        is_playing = true;
    } catch (const AudioError& failure) {
        show_failure(prompts, "Failed to resume:", failure);
    }
}

void App::stop() {
    try {
        engine.halt();
    } catch (const AudioError&) {
        // A failed halt is passed over: the state is reset all the same.
    }
    is_playing = false;
    time_var.set(QStringLiteral("00:00"));
}

double App::get_playback_seconds() const {
    if (!is_playing)
        return 0.0;
    // The engine's position is the position in the recording: it stands still
    // while paused and starts from zero at Play, so nothing is added to it.
    const std::int64_t reading = engine.position_ms();
    return reading > 0 ? static_cast<double>(reading) / 1000.0 : 0.0;
}

void App::_tick() {
    time_var.set(format_time(file_loaded() ? get_playback_seconds() : 0.0));
    QTimer::singleShot(tick_interval, this, &App::_tick);
}
