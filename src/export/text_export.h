#pragma once

#include <QByteArray>
#include <QStringView>
#include <QtGlobal>

class LogEntries;

// The platform's text line end.
#ifdef Q_OS_WIN
inline constexpr char text_line_end[] = "\r\n";
#else
inline constexpr char text_line_end[] = "\n";
#endif

// The log as a numbered listing in UTF-8, built whole:
//   Corvane Export
//   Source file: <file>
//   (empty line)
//   1. <timestamp>  <tag>  <note>
// Lines are separated by text_line_end, with none after the last.
QByteArray render_text(const LogEntries& entries, QStringView file);
