// App's log handlers.
#include "app/app.h"
#include "log/log_entries.h"

void App::add_timestamp() {}

void App::clear_log() {
    entries->clear();
}
