#pragma once

#include <QString>

class QLabel;

// A text bound to a label: setting it changes what the label shows at once.
class BoundText {
public:
    void bind(QLabel* target);
    void set(const QString& text);
    const QString& get() const { return value; }

private:
    QString value;
    QLabel* label = nullptr;
};
