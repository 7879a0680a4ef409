#pragma once

#include "app/bound_text.h"

#include <QMainWindow>
#include <QString>

#include <chrono>

class AudioEngine;
class LogEntries;
class Prompts;
class QLabel;
class QLineEdit;
class QScrollBar;
class QTableView;

// The main window: owns every widget and all state for the whole run. Every
// operation is a handler without arguments that reports to the user itself and
// never lets an exception out.
class App final : public QMainWindow {
    Q_OBJECT
public:
    // The engine must already be open; both must outlive the window.
    App(AudioEngine& engine, Prompts& prompts);

    // Playback
    void load_audio();
    void play();
    void pause();
    void resume();
    void stop();
    double get_playback_seconds() const;
    void _tick();

    // Log
    void add_timestamp();
    void clear_log();

    // Export
    void export_csv();
    void export_txt();

    // A file is loaded when this is not empty; it is never cleared once set.
    QString current_file;
    // Set by play, pause and resume; cleared by stop and a successful load.
    // It does not tell playing from paused.
    bool is_playing = false;

    QLabel* file_label = nullptr;
    BoundText time_var;
    QLineEdit* tag_entry = nullptr;
    QLineEdit* note_entry = nullptr;
    QTableView* tree = nullptr;
    QScrollBar* tree_scrollbar = nullptr;
    QLabel* tip = nullptr;
    LogEntries* entries = nullptr;

    // The refresh period; tests shorten it to run many refreshes quickly.
    std::chrono::milliseconds tick_interval{100};

private:
    void _build_ui();
    bool file_loaded() const { return !current_file.isEmpty(); }

    AudioEngine& engine;
    Prompts& prompts;
};
