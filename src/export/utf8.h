#pragma once

#include <QByteArray>
#include <QStringView>

// Appends `text` as UTF-8. A lone surrogate becomes the replacement character
// U+FFFD, where QString::toUtf8 would write '?'.
void append_utf8(QByteArray& out, QStringView text);
