#pragma once

#include <QByteArray>
#include <QStringView>

// Appends one CSV field in UTF-8. The field is enclosed in double quotes, each
// inner quote doubled, only when it holds a comma, a double quote, CR or LF
// (RFC 4180).
void append_csv_field(QByteArray& out, QStringView field);
