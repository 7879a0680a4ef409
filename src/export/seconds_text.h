#pragma once

#include <QByteArray>

// Appends a position in seconds as the shortest plain decimal that reads back
// as the same double, with at least one digit after the point and never in
// exponent form: 0.0, 7.0, 12.5, 61.234, 100000.0.
void append_seconds_text(QByteArray& out, double seconds);
