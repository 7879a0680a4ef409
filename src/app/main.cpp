#include "app/qt_prompts.h"
#include "app/startup.h"
#include "playback/sdl_mixer_engine.h"

#include <QApplication>

int main(int, char* argv[]) {
    // The program takes no arguments, not even the toolkit's own.
    int argc = 1;
    QApplication application(argc, argv);
    SdlMixerEngine engine;
    QtPrompts prompts;
    return run_program(engine, prompts);
}
