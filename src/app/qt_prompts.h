#pragma once

#include "app/prompts.h"

// Qt's own file dialogs and message boxes, parented to the active window.
class QtPrompts final : public Prompts {
public:
    QString open_file(const QStringList& filters) override;
    QString save_file(const QString& filter, const QString& default_suffix) override;
    void information(const QString& title, const QString& text) override;
    void error(const QString& title, const QString& text) override;
};
