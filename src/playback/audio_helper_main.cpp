// corvane-audio: the audio engine in a process of its own, so that a file
// that crashes, hangs or floods a decoder takes only this process with it.
// It answers the window's process on its standard input (audio_protocol.h).
#include "playback/audio_helper.h"
#include "playback/sdl_mixer_engine.h"

#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

int main() {
    // Ends with the window's process even while stuck inside a decoder; the
    // end of input covers the moment before this line.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Nothing of the window's process but the channel and the standard
    // output and error.
    close_range(3, ~0U, 0);
#ifndef __SANITIZE_ADDRESS__
    // A decoder that runs away (a WAV of 1 Hz takes 1.8 GB within seconds)
    // meets a failed allocation here instead of exhausting the machine. The
    // sanitizer's shadow memory cannot live under such a ceiling.
    constexpr rlim_t ceiling = rlim_t(1) << 30;
    const rlimit data{ceiling, ceiling};
    setrlimit(RLIMIT_DATA, &data);
#endif
    SdlMixerEngine engine;
    return serve(engine, STDIN_FILENO);
}
