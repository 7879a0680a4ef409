#pragma once

#include <QByteArray>
#include <QStringView>

class LogEntries;
class QIODevice;
struct LogEntry;

// Streams a log as CSV, record by record, to a device in chunks, so that the
// whole file never sits in memory. Records are "timestamp,seconds,tag,note,file",
// each ended by CR LF.
class CsvWriter {
public:
    static constexpr qsizetype default_chunk_size = qsizetype(1) << 20;

    // `file` is the text of the file field, the same on every record. The
    // header is queued at once. A chunk goes to the device once it holds at
    // least `chunk_size` bytes.
    explicit CsvWriter(QIODevice& device, QStringView file,
                       qsizetype chunk_size = default_chunk_size);

    // False once a write to the device has failed; its errorString() says why.
    bool write(const LogEntry& entry);
    // Sends what is still queued.
    bool finish();

private:
    bool flush();

    QIODevice& device;
    QByteArray file_field;
    QByteArray chunk;
    qsizetype chunk_size;
    bool failed = false;
};

// The whole log as CSV with `file` in every record.
bool write_csv(QIODevice& device, const LogEntries& entries, QStringView file);
