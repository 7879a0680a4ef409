#include "log/text_pool.h"

QString TextPool::share(QString text) {
    if (text.isEmpty())
        return {};
    const auto found = texts.constFind(text);
    if (found != texts.cend())
        return *found;
    // A typed text may carry spare capacity from its editing.
    text.squeeze();
    if (texts.size() >= limit)
        texts.clear();
    texts.insert(text);
    return text;
}
