#include "export/utf8.h"

#include <QStringEncoder>

char* write_utf8(char* out, QStringView text) {
    // Stateless: a lone high surrogate at the end is written out, not kept
    // back for a next call that never comes.
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    return utf8.appendToBuffer(out, text);
}
