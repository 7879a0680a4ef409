#pragma once

#include "log/log_entry.h"

#include <QString>

// The entry for a capture at `position` seconds with the texts as typed.
LogEntry make_log_entry(double position, const QString& tag, const QString& note);
