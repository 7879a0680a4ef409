#pragma once

#include <QByteArray>
#include <QStringView>

#include <memory>

class LogEntries;
class QIODevice;
struct LogEntry;

// Streams a log as CSV, record by record, through one reused buffer that goes
// to the device in chunks, so that the whole file never sits in memory.
// Records are "timestamp,seconds,tag,note,file", each ended by CR LF.
class CsvWriter {
public:
    static constexpr qsizetype default_chunk_size = qsizetype(1) << 20;

    // `file` is the text of the file field, the same on every record. The
    // header is queued at once.
    explicit CsvWriter(QIODevice& device, QStringView file,
                       qsizetype chunk_size = default_chunk_size);

    // False once a write to the device has failed; its errorString() says why.
    bool write(const LogEntry& entry);
    // Sends what is still buffered.
    bool finish();

private:
    bool flush();
    // Makes room for `size` more bytes; a record larger than a chunk grows
    // the buffer.
    bool reserve(qsizetype size);

    QIODevice& device;
    QByteArray file_field;
    qsizetype chunk_size;
    qsizetype capacity;
    std::unique_ptr<char[]> buffer;
    char* end;
    bool failed = false;
};

// The whole log as CSV with `file` in every record.
bool write_csv(QIODevice& device, const LogEntries& entries, QStringView file);
