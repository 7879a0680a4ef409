/*
 * Builds records into one reusable chunk and hands the chunk to the device each time it reaches
 * the chunk size. finish sends the tail, so a caller must call finish after the last write or that
 * tail never reaches the device. The file field is encoded once and copied into every record. Once
 * a flush fails, every later write and finish returns false.
 */
#include "export/csv_writer.h"

#include "export/csv_field.h"
#include "export/seconds_text.h"
#include "export/write_all.h"
#include "log/log_entries.h"

CsvWriter::CsvWriter(QIODevice& device_, QStringView file, qsizetype chunk_size_)
    : device(device_), chunk_size(chunk_size_) {
    append_csv_field(file_field, file);
    // A chunk ends with the record that fills it, so it holds a little more.
    chunk.reserve(chunk_size + 4096);
    chunk += "timestamp,seconds,tag,note,file\r\n";
}

bool CsvWriter::write(const LogEntry& entry) {
    if (failed)
        return false;
    append_csv_field(chunk, entry.timestamp);
    chunk += ',';
    append_seconds_text(chunk, entry.seconds);
    chunk += ',';
    append_csv_field(chunk, entry.tag);
    chunk += ',';
    append_csv_field(chunk, entry.note);
    chunk += ',';
    chunk += file_field;
    chunk += "\r\n";
    // With the default chunk size of 1048576, a record that takes the chunk from 1048500 to
    // 1048600 bytes flushes it.
    return chunk.size() < chunk_size || flush();
}

bool CsvWriter::finish() {
    return !failed && flush();
}

bool CsvWriter::flush() {
    failed = !write_all(device, chunk);
    // Keeps the chunk's capacity for the next one.
    chunk.truncate(0);
    return !failed;
}

bool write_csv(QIODevice& device, const LogEntries& entries, QStringView file) {
    CsvWriter writer(device, file);
    for (const LogEntry& entry : entries) {
        if (!writer.write(entry))
            return false;
    }
    return writer.finish();
}
