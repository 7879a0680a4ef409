#pragma once

class AudioEngine;
class Prompts;
class QObject;

// Opens the engine, then shows the window and runs the event loop until it is
// closed. Returns the program's exit status. A QApplication must exist.
int run_program(AudioEngine& engine, Prompts& prompts);

// Shows the engine's reports of playback that stopped by itself in an error
// box, once the handler or refresh that found it has finished; `window`
// bounds how long.
void report_lost_playback(AudioEngine& engine, Prompts& prompts, QObject& window);
