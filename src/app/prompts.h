#pragma once

#include <QString>
#include <QStringList>

// The modal questions and boxes the program shows. An empty path means the
// user cancelled the dialog.
class Prompts {
public:
    virtual ~Prompts() = default;

    // filters: name filters such as "Audio (*.mp3 *.wav *.ogg)", in order.
    virtual QString open_file(const QStringList& filters) = 0;
    // default_suffix is added to a name typed without one.
    virtual QString save_file(const QString& filter, const QString& default_suffix) = 0;
    virtual void information(const QString& title, const QString& text) = 0;
    virtual void error(const QString& title, const QString& text) = 0;
};
