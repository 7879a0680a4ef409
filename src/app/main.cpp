#include "app/qt_prompts.h"
#include "app/startup.h"
#include "playback/helper_audio_engine.h"

#include <QApplication>

int main(int, char* argv[]) {
    // The helper loads SDL and opens the audio device while Qt starts up;
    // the window waits for its answer before it is built.
    HelperAudioEngine engine(HelperAudioEngine::installed_helper());
    engine.start();
    // The program takes no arguments, not even the toolkit's own.
    int argc = 1;
    QApplication application(argc, argv);
    QtPrompts prompts;
    return run_program(engine, prompts);
}
