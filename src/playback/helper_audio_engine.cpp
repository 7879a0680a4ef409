/*
 * Runs the audio engine in a separate helper process and talks to it through audio_protocol.
 * Process spawns the helper on a socket pair and ends it when destroyed. Each operation goes
 * through call: it makes sure a helper is running, exchanges one request and reply, and on a
 * closed channel or missed deadline uses recover to replace the helper and load the stored music
 * again before throwing an AudioError. position_ms takes the same path but reports the loss
 * through on_playback_lost. The helper, the start failure and the music are mutable, so that the
 * const position reading can replace the helper.
 */
#include "playback/helper_audio_engine.h"

#include "playback/audio_protocol.h"

#include <QFile>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Handed to posix_spawn so that the helper inherits this process's environment.
extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace protocol = audio_protocol;

// Time for a helper at the end of its input to close the device and exit.
constexpr auto exit_grace = 1000ms;

std::string describe(std::chrono::milliseconds deadline) {
    const double seconds = static_cast<double>(deadline.count()) / 1000.0;
    char text[48];
    std::snprintf(text, sizeof text, "%g second%s", seconds, seconds == 1.0 ? "" : "s");
    return text;
}

// `text` with "%s" replaced by the deadline in words.
std::string with_deadline(const char* text, std::chrono::milliseconds deadline) {
    std::string out = text;
    if (const std::size_t at = out.find("%s"); at != std::string::npos)
        out.replace(at, 2, describe(deadline));
    return out;
}

std::string not_a_file(mode_t mode) {
    if (S_ISDIR(mode))
        return "This is a folder, not a file.";
    if (S_ISFIFO(mode))
        return "This is a named pipe, not a file.";
    if (S_ISSOCK(mode))
        return "This is a socket, not a file.";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "This is a device, not a file.";
    return "This is not a regular file.";
}

// Retries a wait that a signal interrupted, so that the child is always collected and leaves no
// zombie.
void reap(pid_t pid) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

// ends[0] stays in this process as the channel and ends[1] goes to the helper. SOCK_CLOEXEC keeps
// ends[0] out of the helper, and the dup2 to standard input gives the helper a copy without that
// flag.
HelperAudioEngine::Process::Process(const std::string& program,
                                    const std::vector<std::string>& arguments) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        throw AudioError(std::string("The audio engine could not be started: ") +
                         std::strerror(errno));
    // The helper's end becomes its standard input; it must not already be
    // that number, or it would keep its close-on-exec flag.
    if (ends[1] <= STDERR_FILENO) {
        // If the move fails, moved is -1 and the errno from fcntl becomes the reported failure.
        const int moved = fcntl(ends[1], F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        close(ends[1]);
        ends[1] = moved;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    // Signals as a new program expects them, whatever this process changed.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGINT, SIGTERM, SIGPIPE, SIGCHLD})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // posix_spawn returns its error number rather than setting errno.
    const int failed = ends[1] < 0 ? errno
                                   : posix_spawn(&pid, program.c_str(), &actions, &attributes,
                                                 argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // Only the helper holds this end from now on, so the helper's exit shows up on ends[0] as the
    // end of the stream.
    if (ends[1] >= 0)
        close(ends[1]);
    if (failed != 0) {
        close(ends[0]);
        throw AudioError("The audio engine " + program +
                         " could not be started: " + std::strerror(failed));
    }
    channel = ends[0];
}

// Closing the channel gives the helper the end of its input. It is then polled every 2 ms for up
// to exit_grace and killed if it is still running. After kill, pid is -1 and nothing is waited
// for.
HelperAudioEngine::Process::~Process() {
    close(channel);
    if (pid < 0)
        return;
    const Clock::time_point give_up = Clock::now() + exit_grace;
    // WNOHANG returns 0 while the child runs; its collection or an error ends the loop.
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
        if (Clock::now() >= give_up) {
            kill();
            return;
        }
        std::this_thread::sleep_for(2ms);
    }
}

void HelperAudioEngine::Process::kill() {
    if (pid < 0)
        return;
    ::kill(pid, SIGKILL);
    reap(pid);
    pid = -1;
}

bool HelperAudioEngine::Process::gone() const {
    // Between requests the helper says nothing: anything to read, the end of
    // its output among it, means it is no longer the helper we spoke to.
    pollfd ready{channel, POLLIN, 0};
    // The zero timeout only looks. Any nonzero result, a poll error included, counts as gone.
    return poll(&ready, 1, 0) != 0;
}

HelperAudioEngine::HelperAudioEngine(std::string program_, std::vector<std::string> arguments_)
    : HelperAudioEngine(std::move(program_), std::move(arguments_), Deadlines{}) {}

HelperAudioEngine::HelperAudioEngine(std::string program_, std::vector<std::string> arguments_,
                                     Deadlines deadlines_)
    : program(std::move(program_)), arguments(std::move(arguments_)), deadlines(deadlines_) {}

HelperAudioEngine::~HelperAudioEngine() = default;

// The folder of the running executable, as /proc/self/exe links to it.
std::string HelperAudioEngine::installed_helper() {
    std::error_code unknown;
    const std::filesystem::path folder =
        std::filesystem::read_symlink("/proc/self/exe", unknown).parent_path();
    return helper_in(folder.string());
}

std::string HelperAudioEngine::helper_in(const std::string& program_folder) {
    const std::filesystem::path folder(program_folder);
    const std::filesystem::path beside = folder / "corvane-audio";
    // A helper beside the program, which must be executable, wins over the installed folder.
    if (access(beside.c_str(), X_OK) == 0)
        return beside.string();
    return (folder / CORVANE_HELPER_FOLDER / "corvane-audio").lexically_normal().string();
}

// Does nothing while a helper exists. A failure to start is kept for open to throw, and a success
// wipes an earlier failure.
void HelperAudioEngine::start() {
    if (helper)
        return;
    try {
        helper.emplace(program, arguments);
        start_failure.clear();
    } catch (const AudioError& failure) {
        start_failure = failure.what();
    }
}

void HelperAudioEngine::open() {
    start();
    if (!helper)
        throw AudioError(start_failure);
    // ready stops a second open from waiting for a greeting the helper has already sent.
    if (!helper->ready)
        await_ready();
}

void HelperAudioEngine::load(const QString& path) {
    static constexpr Lost lost{"The audio engine stopped while reading this file.",
                               "The file did not open within %s."};
    // Path bytes as the file system has them, which is what the helper opens.
    const std::string name = QFile::encodeName(path).toStdString();
    // Opening a named pipe or a device can wait for ever, so such a file is
    // refused unopened. The deadline covers one swapped in meanwhile.
    struct stat status {};
    // A path that stat cannot read is not refused here; the helper reports that failure itself.
    if (stat(name.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
        throw AudioError(not_a_file(status.st_mode));
    // The margin leaves room for the "load " prefix within max_message.
    if (name.size() + 16 > protocol::max_message)
        throw AudioError("The file's name is too long.");
    call("load " + name, deadlines.load, lost);
    // Reached only when call did not throw, so a failed load keeps the earlier music for later
    // restarts.
    music = name;
}

void HelperAudioEngine::play() {
    static constexpr Lost lost{"The audio engine stopped while reading this file.",
                               "The file did not start playing within %s."};
    call("play", deadlines.play, lost);
}

namespace {
constexpr const char* control_died = "The audio engine stopped unexpectedly.";
constexpr const char* control_late = "The audio engine did not answer within %s.";
} // namespace

void HelperAudioEngine::pause() {
    call("pause", deadlines.control, {control_died, control_late});
}

void HelperAudioEngine::resume() {
    call("resume", deadlines.control, {control_died, control_late});
}

void HelperAudioEngine::halt() {
    call("halt", deadlines.control, {control_died, control_late});
}

std::int64_t HelperAudioEngine::position_ms() const {
    // A missing helper is not started from here: that can take seconds, and
    // the position is read ten times a second.
    if (!helper)
        return -1;
    std::string reply;
    const auto received = helper->gone() ? protocol::Received::closed
                                         : exchange("position", reply, deadlines.position);
    if (received == protocol::Received::message) {
        const protocol::Reply parsed = protocol::parse_reply(reply);
        std::int64_t position = -1;
        // A reply that is not ok or not a number gives -1 and keeps the helper; only silence or a
        // closed channel replaces it.
        if (!parsed.ok ||
            std::from_chars(parsed.rest.data(), parsed.rest.data() + parsed.rest.size(), position)
                    .ec != std::errc())
            return -1;
        return position;
    }
    const std::string reason =
        received == protocol::Received::closed
            ? "The audio engine stopped while playing this file."
            : with_deadline("The audio engine did not answer within %s.", deadlines.position);
    // The replacement comes before the callback, so a listener that calls back into the engine
    // finds the new helper.
    recover();
    if (on_playback_lost)
        on_playback_lost(QString::fromUtf8(reason));
    return -1;
}

pid_t HelperAudioEngine::helper_pid() const {
    return helper ? helper->pid : -1;
}

// ensure_running can throw when no helper starts. An "error <text>" reply is a failure the helper
// survived, so it is thrown as is and the helper stays; only a missing reply leads to recover.
std::string HelperAudioEngine::call(const std::string& request, std::chrono::milliseconds deadline,
                                    const Lost& lost) const {
    ensure_running();
    std::string reply;
    const auto received = exchange(request, reply, deadline);
    if (received == protocol::Received::message) {
        const protocol::Reply parsed = protocol::parse_reply(reply);
        if (!parsed.ok)
            throw AudioError(std::string(parsed.rest));
        return std::string(parsed.rest);
    }
    recover();
    throw AudioError(received == protocol::Received::closed ? std::string(lost.died)
                                                            : with_deadline(lost.late, deadline));
}

// Requires a helper; callers check for one or start one first.
audio_protocol::Received HelperAudioEngine::exchange(const std::string& request, std::string& reply,
                                                     std::chrono::milliseconds deadline) const {
    if (!protocol::send_message(helper->channel, request))
        return protocol::Received::closed;
    return protocol::receive_message(helper->channel, reply, deadline);
}

// When the helper has closed, resetting it gives it the exit grace. When it is late, it is killed
// first, so the reset does not wait on a stuck process.
void HelperAudioEngine::await_ready() const {
    std::string reply;
    switch (protocol::receive_message(helper->channel, reply, deadlines.open)) {
    case protocol::Received::message:
        if (const protocol::Reply parsed = protocol::parse_reply(reply); !parsed.ok) {
            helper.reset();
            throw AudioError(std::string(parsed.rest));
        }
        helper->ready = true;
        return;
    case protocol::Received::closed:
        helper.reset();
        throw AudioError("The audio engine stopped while opening the audio device.");
    case protocol::Received::timed_out:
        helper->kill();
        helper.reset();
        throw AudioError(with_deadline("The audio device did not open within %s.", deadlines.open));
    }
}

// The reload uses the open deadline. An error reply drops the music but keeps this helper. No
// reply starts one more helper without music, and the recursion ends there because music is now
// empty.
void HelperAudioEngine::start_helper() const {
    helper.emplace(program, arguments);
    await_ready();
    if (music.empty())
        return;
    // The earlier music again, so that the loaded file plays as before.
    std::string reply;
    if (exchange("load " + music, reply, deadlines.open) == protocol::Received::message) {
        if (!protocol::parse_reply(reply).ok)
            music.clear();
        return;
    }
    // The music itself brings the helper down: go on without it.
    music.clear();
    helper->kill();
    helper.reset();
    start_helper();
}

// A helper that is present and quiet is used as it is.
void HelperAudioEngine::ensure_running() const {
    if (helper && !helper->gone())
        return;
    // Gone while nothing was asked of it, so nothing the user did failed: a
    // new one takes over quietly.
    if (helper)
        helper->kill();
    helper.reset();
    start_helper();
}

// A failure to start is swallowed and leaves no helper. The next operation's ensure_running tries
// again, and its AudioError reaches the user.
void HelperAudioEngine::recover() const {
    if (helper)
        helper->kill();
    helper.reset();
    try {
        start_helper();
    } catch (const AudioError&) {
        // Missing until the next operation, which tries again and says why.
    }
}
