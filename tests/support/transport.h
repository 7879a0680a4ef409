#pragma once

#include "app/app.h"

#include <QString>

// Presses the transport button a step names ("play", "pause", "resume",
// "stop") or runs the position refresh ("tick"). False for any other step.
inline bool press_transport(App& app, const QString& step) {
    if (step == QLatin1String("play"))
        app.play();
    else if (step == QLatin1String("pause"))
        app.pause();
    else if (step == QLatin1String("resume"))
        app.resume();
    else if (step == QLatin1String("stop"))
        app.stop();
    else if (step == QLatin1String("tick"))
        app._tick();
    else
        return false;
    return true;
}
