#include "export/csv_field.h"

#include "export/utf8.h"

#include <algorithm>

namespace {

// The four bytes that call for quotes never occur inside a multi-byte UTF-8
// sequence, so encoded text can be searched directly. Branch-free, as spaces
// sit among them in value and would otherwise be mispredicted all the time.
bool needs_quotes(const char* begin, const char* end) {
    bool special = false;
    for (const char* p = begin; p != end; ++p) {
        const char c = *p;
        special |= (c == ',') | (c == '"') | (c == '\r') | (c == '\n');
    }
    return special;
}

} // namespace

char* write_csv_field(char* out, QStringView field) {
    char* const end = write_utf8(out, field);
    if (!needs_quotes(out, end))
        return end;
    // Quote in place, from the back, doubling each inner quote.
    char* const quoted_end = end + std::count(out, end, '"') + 2;
    char* to = quoted_end;
    *--to = '"';
    for (const char* from = end; from != out;) {
        const char c = *--from;
        *--to = c;
        if (c == '"')
            *--to = '"';
    }
    *--to = '"';
    return quoted_end;
}

QByteArray csv_field(QStringView field) {
    QByteArray bytes(csv_field_max_size(field.size()), Qt::Uninitialized);
    bytes.truncate(write_csv_field(bytes.data(), field) - bytes.constData());
    return bytes;
}
