#pragma once

// How the window's process and the audio helper (corvane-audio) talk.
//
// The two share a socket pair of type SOCK_SEQPACKET, the helper's end as its
// standard input, so every message arrives whole and in order. Messages are
// plain text, at most max_message bytes.
//
// The helper speaks first, once it has opened the audio device:
//   "ok"                      the device is open
//   "error <text>"            it is not; the helper then exits
// Then every request gets exactly one reply:
//   "load <path>"             "ok" or "error <text>"; the path is the file
//                             name's bytes as the file system has them
//   "play", "pause",
//   "resume", "halt"          "ok" or "error <text>"
//   "position"                "ok <milliseconds>"; negative: no position
// Texts in replies are UTF-8. The helper exits at the end of its input and
// when the window's process ends.
//
// A reply that does not come within its deadline, or the end of the helper's
// output, means the helper is gone or stuck; the window's side then ends it
// and starts another.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace audio_protocol {

inline constexpr std::size_t max_message = 64 * 1024;

// False when the other side has gone.
bool send_message(int channel, std::string_view message);

enum class Received { message, closed, timed_out };

// Waits for one message, for at most `deadline`; a negative deadline waits
// for as long as it takes.
Received receive_message(int channel, std::string& message, std::chrono::milliseconds deadline);

// "ok", "ok <rest>", "error <text>"
std::string ok(std::string_view rest = {});
std::string error(std::string_view text);

struct Reply {
    bool ok = false;
    std::string_view rest; // what follows the first word and its space
};
Reply parse_reply(std::string_view message);

} // namespace audio_protocol
