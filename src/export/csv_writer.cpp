#include "export/csv_writer.h"

#include "export/csv_field.h"
#include "export/seconds_text.h"
#include "export/write_all.h"
#include "log/log_entries.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char header[] = "timestamp,seconds,tag,note,file\r\n";

char* put(char* out, const char* data, qsizetype size) {
    std::memcpy(out, data, static_cast<std::size_t>(size));
    return out + size;
}

} // namespace

CsvWriter::CsvWriter(QIODevice& device_, QStringView file, qsizetype chunk_size_)
    : device(device_), file_field(csv_field(file)), chunk_size(std::max<qsizetype>(chunk_size_, 1)),
      capacity(std::max<qsizetype>(chunk_size, sizeof header)),
      buffer(std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(capacity))),
      end(buffer.get()) {
    end = put(end, header, sizeof header - 1);
}

bool CsvWriter::write(const LogEntry& entry) {
    if (failed)
        return false;
    const qsizetype most = csv_field_max_size(entry.timestamp.size()) + 1 +
                           qsizetype(seconds_text_max_size) + 1 +
                           csv_field_max_size(entry.tag.size()) + 1 +
                           csv_field_max_size(entry.note.size()) + 1 + file_field.size() + 2;
    if (!reserve(most))
        return false;
    char* out = end;
    out = write_csv_field(out, entry.timestamp);
    *out++ = ',';
    out = write_seconds_text(out, entry.seconds);
    *out++ = ',';
    out = write_csv_field(out, entry.tag);
    *out++ = ',';
    out = write_csv_field(out, entry.note);
    *out++ = ',';
    out = put(out, file_field.constData(), file_field.size());
    *out++ = '\r';
    *out++ = '\n';
    end = out;
    if (end - buffer.get() >= chunk_size)
        return flush();
    return true;
}

bool CsvWriter::finish() {
    return flush();
}

bool CsvWriter::flush() {
    const qsizetype size = end - buffer.get();
    end = buffer.get();
    if (!failed && !write_all(device, buffer.get(), size))
        failed = true;
    return !failed;
}

bool CsvWriter::reserve(qsizetype size) {
    if (capacity - (end - buffer.get()) >= size)
        return true;
    if (!flush())
        return false;
    if (size > capacity) {
        capacity = size;
        buffer = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(capacity));
        end = buffer.get();
    }
    return true;
}

bool write_csv(QIODevice& device, const LogEntries& entries, QStringView file) {
    CsvWriter writer(device, file);
    for (const LogEntry& entry : entries) {
        if (!writer.write(entry))
            return false;
    }
    return writer.finish();
}
