#pragma once

#include "playback/audio_error.h"
#include "playback/audio_protocol.h"

#include <exception>
#include <string>
#include <string_view>

// The audio helper's side of the protocol in audio_protocol.h, over any
// engine with the operations open, load (path bytes), play, pause, resume,
// halt and position_ms, which throw AudioError on failure.

template <class Engine> std::string answer(Engine& engine, std::string_view request) {
    using namespace audio_protocol;
    try {
        if (request.starts_with("load "))
            engine.load(std::string(request.substr(5)));
        else if (request == "play")
            engine.play();
        else if (request == "pause")
            engine.pause();
        else if (request == "resume")
            engine.resume();
        else if (request == "halt")
            engine.halt();
        else if (request == "position")
            return ok(std::to_string(engine.position_ms()));
        else
            return error("Unknown request.");
        return ok();
    } catch (const std::exception& failure) {
        // Out of memory under the helper's ceiling lands here too.
        return error(failure.what());
    }
}

// Opens the engine, says how that went, then answers requests on `channel`
// until it closes. Returns the helper's exit status.
template <class Engine> int serve(Engine& engine, int channel) {
    using namespace audio_protocol;
    try {
        engine.open();
    } catch (const std::exception& failure) {
        send_message(channel, error(failure.what()));
        return 1;
    }
    if (!send_message(channel, ok()))
        return 1;
    std::string request;
    while (receive_message(channel, request, std::chrono::milliseconds(-1)) == Received::message) {
        if (!send_message(channel, answer(engine, request)))
            return 1;
    }
    return 0;
}
