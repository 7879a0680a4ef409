/*
 * Repeats the write until every byte has been taken, or until the device takes nothing.
 */
#include "export/write_all.h"

bool write_all(QIODevice& device, const char* data, qint64 size) {
    while (size > 0) {
        const qint64 written = device.write(data, size);
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}
