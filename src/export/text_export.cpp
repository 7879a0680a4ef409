#include "export/text_export.h"

#include "export/utf8.h"
#include "log/log_entries.h"

#include <charconv>

QByteArray render_text(const LogEntries& entries, QStringView file) {
    // A guess at the size of an entry's line, so that a long log's text is
    // seldom moved while it grows.
    constexpr qsizetype typical_line_size = 64;
    QByteArray text;
    text.reserve(qsizetype(entries.size()) * typical_line_size + 64 + 3 * file.size());
    text += "Corvane Export";
    text += text_line_end;
    text += "Source file: ";
    append_utf8(text, file);
    text += text_line_end;
    std::size_t number = 0;
    for (const LogEntry& entry : entries) {
        text += text_line_end;
        char digits[20];
        text.append(digits, std::to_chars(digits, digits + sizeof digits, ++number).ptr - digits);
        text += ". ";
        append_utf8(text, entry.timestamp);
        text += "  ";
        append_utf8(text, entry.tag);
        text += "  ";
        append_utf8(text, entry.note);
    }
    return text;
}
