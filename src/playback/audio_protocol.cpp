/*
 * Carries the messages of audio_protocol.h over a SOCK_SEQPACKET channel. send_message writes one
 * message in a single send, and receive_message waits for one and reads it whole into the caller's
 * string. Both retry when a signal interrupts them, and they report a vanished peer as false or
 * Received::closed rather than by signal or exception. ok, error and parse_reply build and split
 * the text of the replies.
 */
#include "playback/audio_protocol.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace audio_protocol {

bool send_message(int channel, std::string_view message) {
    for (;;) {
        // No SIGPIPE when the other side has gone: the caller is told instead.
        if (send(channel, message.data(), message.size(), MSG_NOSIGNAL) >= 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

Received receive_message(int channel, std::string& message, std::chrono::milliseconds deadline) {
    using clock = std::chrono::steady_clock;
    const bool limited = deadline.count() >= 0;
    const clock::time_point give_up = clock::now() + deadline;
    for (;;) {
        int wait = -1;
        if (limited) {
            // Rounding up keeps a remainder of 0.4 ms as a 1 ms wait; rounding down would give 0,
            // and poll would time out before the deadline is spent.
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(give_up - clock::now()).count();
            wait = static_cast<int>(std::max<long long>(left, 0));
        }
        pollfd ready{channel, POLLIN, 0};
        const int polled = poll(&ready, 1, wait);
        if (polled < 0 && errno == EINTR)
            continue;
        // Any poll failure other than an interruption leaves the channel unusable, so it is
        // reported as closed.
        if (polled < 0)
            return Received::closed;
        if (polled == 0)
            return Received::timed_out;
        // On the stack: the position is read ten times a second.
        char buffer[max_message];
        const ssize_t size = recv(channel, buffer, sizeof buffer, 0);
        if (size < 0 && errno == EINTR)
            continue;
        // Zero bytes is the end of the stream: an empty message is never sent.
        if (size <= 0)
            return Received::closed;
        message.assign(buffer, static_cast<std::size_t>(size));
        return Received::message;
    }
}

std::string ok(std::string_view rest) {
    std::string message = "ok";
    if (!rest.empty()) {
        message += ' ';
        message += rest;
    }
    return message;
}

std::string error(std::string_view text) {
    std::string message = "error ";
    message += text.empty() ? std::string_view("Unknown failure.") : text;
    return message;
}

// "ok 1234" gives ok with rest "1234", a bare "ok" gives an empty rest, and "error Bad file" gives
// not ok with rest "Bad file". The rest points into `message`, so the message must outlive the
// Reply.
Reply parse_reply(std::string_view message) {
    const std::size_t space = message.find(' ');
    const std::string_view word = message.substr(0, space);
    const std::string_view rest =
        space == std::string_view::npos ? std::string_view() : message.substr(space + 1);
    return {word == "ok", rest};
}

} // namespace audio_protocol
