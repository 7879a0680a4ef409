/*
 * Opens the audio engine before any window exists. A failure is reported both on standard error
 * and in an error box, and gives exit status 1. On success it runs the window and its event loop.
 */
#include "app/startup.h"

#include "app/app.h"
#include "app/prompts.h"
#include "playback/audio_engine.h"

#include <QApplication>
#include <QTimer>

#include <iostream>

int run_program(AudioEngine& engine, Prompts& prompts) {
    try {
        engine.open();
    } catch (const AudioError& failure) {
        const QString text =
            QStringLiteral("Failed to open audio:\n") + QString::fromUtf8(failure.what());
        std::cerr << text.toStdString() << '\n';
        prompts.error(QStringLiteral("Error"), text);
        return 1;
    }
    App app(engine, prompts);
    report_lost_playback(engine, prompts, app);
    app.show();
    const int status = QApplication::exec();
    // The handler refers to the prompts and to the window, and the window is destroyed on return,
    // so the engine must not call the handler afterwards.
    engine.on_playback_lost = nullptr;
    return status;
}

void report_lost_playback(AudioEngine& engine, Prompts& prompts, QObject& window) {
    engine.on_playback_lost = [&prompts, &window](const QString& reason) {
        QTimer::singleShot(0, &window, [&prompts, reason] {
            prompts.error(QStringLiteral("Error"), QStringLiteral("Playback stopped:\n") + reason);
        });
    };
}
