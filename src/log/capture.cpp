#include "log/capture.h"

#include "log/rounding.h"
#include "playback/time_text.h"

LogEntry make_log_entry(double position, const QString& tag, const QString& note) {
    // QString::trimmed removes every Unicode white space character, the
    // no-break and ideographic spaces included.
    return {format_time(position), round_to_thousandths(position), tag.trimmed(), note.trimmed()};
}
