#pragma once

#include <QStringView>

// Room write_utf8 may need for `length` UTF-16 code units.
constexpr qsizetype utf8_max_size(qsizetype length) {
    return 3 * length;
}

// Writes `text` as UTF-8 and returns the end. A lone surrogate becomes the
// replacement character U+FFFD.
char* write_utf8(char* out, QStringView text);
