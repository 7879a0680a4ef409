/*
 * Encodes one field as UTF-8, wrapping it in quotes only for a comma, quote, CR or LF, with each
 * inner quote doubled: a"b becomes "a""b".
 */
#include "export/csv_field.h"

#include "export/utf8.h"

#include <algorithm>

void append_csv_field(QByteArray& out, QStringView field) {
    const bool needs_quotes = std::any_of(field.begin(), field.end(), [](QChar c) {
        return c == u',' || c == u'"' || c == u'\r' || c == u'\n';
    });
    if (!needs_quotes) {
        append_utf8(out, field);
        return;
    }
    QByteArray inner;
    append_utf8(inner, field);
    out += '"';
    out += inner.replace('"', "\"\"");
    out += '"';
}
