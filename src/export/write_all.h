#pragma once

#include <QIODevice>

// Writes all `size` bytes, going on after a short write: a file system that
// runs full takes what fits and reports the failure only on the next call.
// False when the device refuses; its errorString() then says why.
bool write_all(QIODevice& device, const char* data, qint64 size);

inline bool write_all(QIODevice& device, const QByteArray& bytes) {
    return write_all(device, bytes.constData(), bytes.size());
}
