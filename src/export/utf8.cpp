#include "export/utf8.h"

#include <QStringEncoder>

void append_utf8(QByteArray& out, QStringView text) {
    // Stateless: a lone high surrogate at the end is written out, not kept
    // back for a next call that never comes.
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    const qsizetype start = out.size();
    out.resize(start + utf8.requiredSpace(text.size()));
    out.truncate(utf8.appendToBuffer(out.data() + start, text) - out.constData());
}
