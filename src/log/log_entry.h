#pragma once

#include <QString>

// One captured moment in the loaded recording.
struct LogEntry {
    QString timestamp;    // format_time of the unrounded position
    double seconds = 0.0; // the position rounded to the nearest thousandth
    QString tag;
    QString note;
};
