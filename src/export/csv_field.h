#pragma once

#include <QByteArray>
#include <QStringView>

// Room write_csv_field may need for a field of `length` UTF-16 code units:
// no unit takes more than three bytes of UTF-8 (a doubled quote takes two),
// plus the enclosing quotes.
constexpr qsizetype csv_field_max_size(qsizetype length) {
    return 3 * length + 2;
}

// Writes one CSV field in UTF-8 and returns the end. The field is enclosed in
// double quotes, each inner quote doubled, only when it holds a comma, a
// double quote, CR or LF (RFC 4180).
char* write_csv_field(char* out, QStringView field);

QByteArray csv_field(QStringView field);
