#pragma once

#include "app/prompts.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

// Scripted answers for the file dialogs and a record of every box and dialog.
class FakePrompts final : public Prompts {
public:
    struct Box {
        QString kind; // "information" or "error"
        QString title;
        QString text;
        bool operator==(const Box&) const = default;
    };
    struct Dialog {
        QString kind; // "open" or "save"
        QStringList filters;
        QString default_suffix;
    };

    QString open_file(const QStringList& filters) override {
        dialogs.append({QStringLiteral("open"), filters, {}});
        return answers.isEmpty() ? QString() : answers.dequeue();
    }
    QString save_file(const QString& filter, const QString& default_suffix) override {
        dialogs.append({QStringLiteral("save"), {filter}, default_suffix});
        return answers.isEmpty() ? QString() : answers.dequeue();
    }
    void information(const QString& title, const QString& text) override {
        boxes.append({QStringLiteral("information"), title, text});
    }
    void error(const QString& title, const QString& text) override {
        boxes.append({QStringLiteral("error"), title, text});
    }

    // Paths the next dialogs return, in order; an empty one cancels.
    QQueue<QString> answers;
    QList<Box> boxes;
    QList<Dialog> dialogs;
};
