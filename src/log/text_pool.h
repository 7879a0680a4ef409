#pragma once

#include <QSet>
#include <QString>

// Makes equal texts share one buffer. A log repeats its tags and, within a
// second, its timestamps, so a long log keeps each of these once rather than
// once per entry. The pool holds at most `limit` texts and starts over when
// full, so texts that never repeat cost it no more than that.
class TextPool {
public:
    explicit TextPool(qsizetype limit_ = 4096) : limit(limit_) {}

    // The pooled text equal to `text`, or `text` itself, trimmed to its size.
    QString share(QString text);
    void clear() { texts.clear(); }

private:
    QSet<QString> texts;
    qsizetype limit;
};
