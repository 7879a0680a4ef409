// App's log handlers.
#include "app/app.h"
#include "log/capture.h"
#include "log/log_entries.h"

#include <QLineEdit>
#include <QTableView>

void App::add_timestamp() {
    // Read once, so that the text and the seconds describe the same moment.
    const double position = file_loaded() ? get_playback_seconds() : 0.0;
    entries->append(make_log_entry(position, tag_entry->text(), note_entry->text()));
    tag_entry->clear();
    note_entry->clear();
    // The new row is the last one. Unlike scrollTo, scrollToBottom lays the
    // view out first, so the scroll range already includes the new row.
    tree->scrollToBottom();
}

void App::clear_log() {
    entries->clear();
}
