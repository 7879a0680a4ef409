#include "app/startup.h"

#include "app/app.h"
#include "app/prompts.h"
#include "playback/audio_engine.h"

#include <QApplication>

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
    app.show();
    return QApplication::exec();
}
