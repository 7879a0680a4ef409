#include "export/seconds_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

void append_seconds_text(QByteArray& out, double seconds) {
    // The plain digits of any finite double: the smallest subnormal takes 326
    // characters with its sign.
    char buffer[330];
    // Fixed notation without a precision is the shortest round trip in plain
    // digits; the format-less form would write 100000.0 as "1e+05".
    char* const end =
        std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed).ptr;
    out.append(buffer, end - buffer);
    if (std::isfinite(seconds) && std::find(buffer, end, '.') == end)
        out += ".0";
}
