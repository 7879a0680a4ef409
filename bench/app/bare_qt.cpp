// The yardstick for start-up time: a bare Qt window with the same title and
// size as Corvane's, holding one each of the widget kinds it uses, and doing
// nothing else.
//
// Built a second time as bare_qt_audio, which first opens SDL2_mixer as
// Corvane must before its window exists: the least that any program with
// this start-up can take.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidget>

#ifdef OPEN_AUDIO
#include <SDL.h>
#include <SDL_mixer.h>
#endif

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
#ifdef OPEN_AUDIO
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
        Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, MIX_DEFAULT_CHANNELS, 2048) != 0)
        return 1;
#endif
    QWidget window;
    window.setWindowTitle(QStringLiteral("Corvane — Tk"));
    window.resize(820, 560);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QPushButton(QStringLiteral("Load Audio")));
    layout->addWidget(new QLabel(QStringLiteral("No file loaded")));
    layout->addWidget(new QLineEdit);
    layout->addWidget(new QTreeView);
    window.show();
    return QApplication::exec();
}
