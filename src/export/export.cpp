// App's export handlers.
#include "app/app.h"

void App::export_csv() {}

void App::export_txt() {}
