#include "app/bound_text.h"

#include <QLabel>

void BoundText::bind(QLabel* target) {
    label = target;
    label->setText(value);
}

void BoundText::set(const QString& text) {
    // The clock sets the same text ten times a second; repaint only on change.
    if (text == value)
        return;
    value = text;
    if (label)
        label->setText(value);
}
