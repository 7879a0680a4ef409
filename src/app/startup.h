#pragma once

class AudioEngine;
class Prompts;

// Opens the engine, then shows the window and runs the event loop until it is
// closed. Returns the program's exit status. A QApplication must exist.
int run_program(AudioEngine& engine, Prompts& prompts);
