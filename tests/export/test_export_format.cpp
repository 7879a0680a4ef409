// The export formats: seconds text, CSV quoting, and the CSV writer's stream
// read back by a reader of its own.
#include "export/csv_field.h"
#include "export/csv_writer.h"
#include "export/seconds_text.h"
#include "export/utf8.h"
#include "log/log_entries.h"

#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTest>

#include <algorithm>
#include <cfloat>
#include <limits>
#include <optional>
#include <vector>

namespace {

// Reads RFC 4180 strictly as the export promises it: UTF-8, records ended by
// CR LF (the last one too), quotes only around whole fields. Anything else is
// rejected. Deliberately shares nothing with the writer.
std::optional<QList<QStringList>> read_csv(const QByteArray& bytes) {
    // The whole input is decoded first, and any invalid UTF-8 rejects it before parsing starts.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return std::nullopt;
    // The line_feed state means a CR was just read and only an LF may follow. Input may end only
    // in record_start, so a trailing comma (field_start) or a missing CR LF is rejected.
    enum class State { record_start, field_start, plain, quoted, quote_in_quoted, line_feed };
    QList<QStringList> records;
    QStringList record;
    QString field;
    State state = State::record_start;
    // Closes the current field even when it is empty; for example, "a,\r\n" gives the two fields
    // "a" and "".
    const auto end_field = [&](State next) {
        record << field;
        field.clear();
        state = next;
    };
    // The loop walks UTF-16 units, so both halves of a surrogate pair are appended in turn and
    // come back together in the field.
    for (const QChar c : text) {
        switch (state) {
        case State::record_start:
        case State::field_start:
            // An opening quote is accepted only as the first character of a field.
            if (c == u'"') {
                state = State::quoted;
                break;
            }
            // Any other first character is handled as if the field were already plain.
            [[fallthrough]];
        case State::plain:
            if (c == u',')
                end_field(State::field_start);
            else if (c == u'\r')
                end_field(State::line_feed);
            else if (c == u'"' || c == u'\n')
                return std::nullopt;
            else {
                field += c;
                state = State::plain;
            }
            break;
        case State::quoted:
            if (c == u'"')
                state = State::quote_in_quoted;
            else
                field += c;
            break;
        // A quote inside a quoted field is ambiguous until the next character. A second quote
        // means an escaped quote; a comma or CR closes the field; anything else, as in "ab"c, is
        // rejected.
        case State::quote_in_quoted:
            if (c == u'"') {
                field += c;
                state = State::quoted;
            } else if (c == u',')
                end_field(State::field_start);
            else if (c == u'\r')
                end_field(State::line_feed);
            else
                return std::nullopt;
            break;
        case State::line_feed:
            if (c != u'\n')
                return std::nullopt;
            // A record is pushed only once its LF arrives.
            records << record;
            record.clear();
            state = State::record_start;
            break;
        }
    }
    // Empty input ends in record_start and gives zero records. Text such as "a,b" without CR LF
    // ends in plain and is rejected.
    if (state != State::record_start)
        return std::nullopt;
    return records;
}

// A sink that keeps everything and can take less than it is offered, or
// refuse from some point on, the way a filling disk does.
class Sink final : public QIODevice {
public:
    // most_per_write of 0 means no limit, and refuse_after of -1 means the sink never refuses. The
    // device opens itself, so writes work as soon as it is built.
    explicit Sink(qint64 most_per_write_ = 0, qint64 refuse_after_ = -1)
        : most_per_write(most_per_write_), refuse_after(refuse_after_) {
        open(QIODevice::WriteOnly);
    }
    QByteArray bytes;
    // Counts every writeData call, including refused ones.
    qint64 writes = 0;
    // Records the size offered, before any trimming.
    qint64 largest_write = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        ++writes;
        largest_write = std::max(largest_write, size);
        // Once the kept bytes reach refuse_after, every call fails with -1 and an error string.
        if (refuse_after >= 0 && bytes.size() >= refuse_after) {
            setErrorString(QStringLiteral("no room"));
            return -1;
        }
        if (most_per_write > 0)
            size = std::min(size, most_per_write);
        // Takes just enough to reach the limit. With refuse_after 100, 90 bytes kept and 30
        // offered, it takes 10, and the next call is refused.
        if (refuse_after >= 0)
            size = std::min(size, refuse_after - bytes.size());
        bytes.append(data, size);
        return size;
    }

private:
    qint64 most_per_write;
    qint64 refuse_after;
};

QByteArray seconds_text(double seconds) {
    QByteArray text;
    append_seconds_text(text, seconds);
    return text;
}

QString random_text(QRandomGenerator& random, int most_pieces) {
    // Everything the quoting must handle, plus text it must leave alone.
    static const QStringList pieces = {
        QStringLiteral("a"),  QStringLiteral("Zq"), QStringLiteral(" "),  QStringLiteral(","),
        QStringLiteral("\""), QStringLiteral("\r"), QStringLiteral("\n"), QStringLiteral("\r\n"),
        QStringLiteral("é"),  QStringLiteral("中"), QStringLiteral("😀"),  QStringLiteral("\t"),
        QStringLiteral(";"),  QStringLiteral("'"),  QStringLiteral("“"),
    };
    QString text;
    // bounded() excludes its upper limit, so the count runs from 0 to most_pieces and empty fields
    // occur.
    const int count = static_cast<int>(random.bounded(most_pieces + 1));
    for (int i = 0; i < count; ++i)
        text += pieces[static_cast<int>(random.bounded(pieces.size()))];
    return text;
}

// The fixed seed gives the same entries on every run. Seconds are whole thousandths from 0 up to
// just under 36,000.
std::vector<LogEntry> random_entries(quint32 seed, int count) {
    QRandomGenerator random(seed);
    std::vector<LogEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back({random_text(random, 3), random.bounded(36'000'000) / 1000.0,
                           random_text(random, 8), random_text(random, 12)});
    // One record larger than any chunk.
    entries.insert(entries.begin() + count / 2,
                   LogEntry{QStringLiteral("00:01"), 1.0, QStringLiteral("big"),
                            QString(400'000, u'"') + QStringLiteral("中,")});
    return entries;
}

} // namespace

class TestExportFormat : public QObject {
    Q_OBJECT

private slots:
    void seconds_text_is_shortest_plain_decimal_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QByteArray>("text");
        // These rows show that whole values gain ".0" and that no row uses an exponent.
        QTest::newRow("zero") << 0.0 << QByteArray("0.0");
        QTest::newRow("whole") << 7.0 << QByteArray("7.0");
        QTest::newRow("half") << 12.5 << QByteArray("12.5");
        QTest::newRow("thousandths") << 61.234 << QByteArray("61.234");
        QTest::newRow("rounded to whole") << 75.0 << QByteArray("75.0");
        QTest::newRow("no exponent when large") << 100000.0 << QByteArray("100000.0");
        QTest::newRow("no exponent when huge") << 1e21 << QByteArray("1000000000000000000000.0");
        QTest::newRow("one thousandth") << 0.001 << QByteArray("0.001");
        QTest::newRow("no exponent when tiny") << 1e-7 << QByteArray("0.0000001");
        QTest::newRow("just under an hour") << 3599.999 << QByteArray("3599.999");
        // 2.675 has no exact binary form; the test expects the shortest text that reads back as
        // the same double.
        QTest::newRow("no binary noise") << 2.675 << QByteArray("2.675");
        // 0.1 + 0.2 is a different double from 0.3, so its shortest exact text needs 17 digits.
        QTest::newRow("noise that is the value") << 0.1 + 0.2 << QByteArray("0.30000000000000004");
        QTest::newRow("thousandth of a long recording") << 86399.001 << QByteArray("86399.001");
    }
    void seconds_text_is_shortest_plain_decimal() {
        QFETCH(double, seconds);
        QFETCH(QByteArray, text);
        QCOMPARE(seconds_text(seconds), text);
    }

    void seconds_text_of_extremes_reads_back_data() {
        QTest::addColumn<double>("seconds");
        QTest::newRow("largest") << DBL_MAX;
        QTest::newRow("largest negative") << -DBL_MAX;
        QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min();
        QTest::newRow("smallest negative subnormal") << -std::numeric_limits<double>::denorm_min();
        QTest::newRow("smallest normal") << DBL_MIN;
    }
    void seconds_text_of_extremes_reads_back() {
        QFETCH(double, seconds);
        // DBL_MAX and the subnormals need hundreds of digits as plain decimals. The text must
        // still have a point, no 'e', and read back as exactly the same double.
        const QByteArray text = seconds_text(seconds);
        QVERIFY(text.contains('.'));
        QVERIFY(!text.contains('e'));
        bool ok = false;
        QCOMPARE(text.toDouble(&ok), seconds);
        QVERIFY(ok);
    }

    // Valid text as QString::toUtf8 has it; a lone surrogate as U+FFFD (where
    // toUtf8 writes '?').
    void utf8_encoding_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        // Builds a QString from raw UTF-16 units, which allows unpaired surrogates.
        const auto units = [](std::initializer_list<char16_t> list) {
            return QString(reinterpret_cast<const QChar*>(list.begin()), qsizetype(list.size()));
        };
        const auto valid = [](const char* name, const QString& text) {
            QTest::newRow(name) << text << text.toUtf8();
        };
        valid("ASCII edges", units({0x01, 0x7F}));
        valid("two-byte edges", units({0x80, 0x7FF}));
        valid("three-byte edges", units({0x800, 0xD7FF, 0xE000, 0xFFFF}));
        // D800 DC00 and DBFF DFFF are valid pairs: the lowest and highest code points that take
        // four bytes.
        valid("four-byte edges", units({0xD800, 0xDC00, 0xDBFF, 0xDFFF}));
        valid("mixed", QStringLiteral("zoë 中 😀 \"x\",\r\n"));
        const QByteArray replacement = "\xEF\xBF\xBD";
        QTest::newRow("lone high at the end") << units({u'a', 0xD83D}) << "a" + replacement;
        QTest::newRow("lone high before text") << units({0xD83D, u'a'}) << replacement + "a";
        QTest::newRow("lone low") << units({u'a', 0xDE00}) << "a" + replacement;
        // A low surrogate before a high one is two lone surrogates, so each becomes a replacement
        // character.
        QTest::newRow("pair reversed") << units({0xDE00, 0xD83D}) << replacement + replacement;
    }
    void utf8_encoding() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        // The prefix checks that append_utf8 adds to what is already there rather than overwriting
        // it.
        QByteArray written = "before ";
        append_utf8(written, text);
        QCOMPARE(written, "before " + bytes);
    }

    void csv_field_quotes_only_what_needs_it_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QByteArray>("bytes");
        // An empty field is written as nothing, not as a pair of quotes.
        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("spaces kept bare") << QStringLiteral(" a b ") << QByteArray(" a b ");
        QTest::newRow("other punctuation bare")
            << QStringLiteral("a;b\t'c'") << QByteArray("a;b\t'c'");
        QTest::newRow("comma") << QStringLiteral("a,b") << QByteArray("\"a,b\"");
        // A lone quote is wrapped and doubled, giving four quote characters.
        QTest::newRow("lone quote") << QStringLiteral("\"") << QByteArray("\"\"\"\"");
        QTest::newRow("quotes doubled")
            << QStringLiteral("say \"hi\"") << QByteArray("\"say \"\"hi\"\"\"");
        QTest::newRow("carriage return") << QStringLiteral("a\rb") << QByteArray("\"a\rb\"");
        QTest::newRow("line feed") << QStringLiteral("a\nb") << QByteArray("\"a\nb\"");
        QTest::newRow("non-ASCII bare")
            << QStringLiteral("zoë 😀") << QByteArray("zo\xc3\xab \xf0\x9f\x98\x80");
        QTest::newRow("non-ASCII quoted")
            << QStringLiteral("ë\"😀,") << QByteArray("\"\xc3\xab\"\"\xf0\x9f\x98\x80,\"");
        // Curly quotes are not the ASCII quote, so they stay bare.
        QTest::newRow("curly quotes bare")
            << QStringLiteral("“x”") << QByteArray("\xe2\x80\x9cx\xe2\x80\x9d");
    }
    void csv_field_quotes_only_what_needs_it() {
        QFETCH(QString, field);
        QFETCH(QByteArray, bytes);
        QByteArray written = "a,";
        append_csv_field(written, field);
        QCOMPARE(written, "a," + bytes);
    }

    // Random fields, written with chunks of several sizes to a device that may
    // take only a few bytes at a time, read back field for field.
    void random_fields_read_back_data() {
        QTest::addColumn<qsizetype>("chunk_size");
        QTest::addColumn<qint64>("most_per_write");
        QTest::newRow("default chunks") << CsvWriter::default_chunk_size << qint64(0);
        QTest::newRow("tiny chunks") << qsizetype(64) << qint64(0);
        // Seven-byte writes force the writer to finish each partial write before continuing.
        QTest::newRow("short writes") << qsizetype(4096) << qint64(7);
    }
    void random_fields_read_back() {
        QFETCH(qsizetype, chunk_size);
        QFETCH(qint64, most_per_write);
        // This file field, with a comma, a quote, CR LF and non-ASCII text, is repeated in every
        // record.
        const QString file = QStringLiteral("/rec/a,b \"c\"\r\n/ë.wav");
        const std::vector<LogEntry> entries = random_entries(4051, 2000);

        Sink sink(most_per_write);
        CsvWriter writer(sink, file, chunk_size);
        for (const LogEntry& entry : entries)
            QVERIFY(writer.write(entry));
        QVERIFY(writer.finish());

        const std::optional<QList<QStringList>> records = read_csv(sink.bytes);
        QVERIFY(records);
        // One header record plus one record for each of the 2001 entries.
        QCOMPARE(qsizetype(records->size()), qsizetype(entries.size() + 1));
        QCOMPARE(records->front(), QStringList({"timestamp", "seconds", "tag", "note", "file"}));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const QStringList& record = (*records)[qsizetype(i + 1)];
            const LogEntry& entry = entries[i];
            QCOMPARE(record.size(), 5);
            QCOMPARE(record[0], entry.timestamp);
            bool ok = false;
            QCOMPARE(record[1].toDouble(&ok), entry.seconds);
            // Seconds must read back as the exact double, written with a point and no exponent.
            QVERIFY(ok && record[1].contains(u'.') && !record[1].contains(u'e'));
            QCOMPARE(record[2], entry.tag);
            QCOMPARE(record[3], entry.note);
            QCOMPARE(record[4], file);
        }
    }

    void streams_in_chunks_rather_than_whole() {
        LogEntries entries;
        for (int i = 0; i < 40'000; ++i)
            entries.append({QStringLiteral("12:34"), 754.321, QStringLiteral("tag"),
                            QStringLiteral("a note of some ordinary length")});
        Sink sink;
        QVERIFY(write_csv(sink, entries, u"/data/recording.wav"));
        // The output is more than twice the default chunk size, so one write of the whole output
        // would fail the writes > 1 check.
        QVERIFY(sink.bytes.size() > 2 * CsvWriter::default_chunk_size);
        QVERIFY(sink.writes > 1);
        // A chunk ends with the record that fills it.
        QVERIFY(sink.largest_write < CsvWriter::default_chunk_size + 100);
        // The last record ends with CR LF, so nothing is held back after write_csv returns.
        QVERIFY(sink.bytes.endsWith("a note of some ordinary length,/data/recording.wav\r\n"));
    }

    void refused_write_fails_and_stops() {
        LogEntries entries;
        for (int i = 0; i < 1000; ++i)
            entries.append(
                {QStringLiteral("00:01"), 1.0, QStringLiteral("t"), QStringLiteral("n")});
        // The sink refuses after 100 bytes, and 64-byte chunks make the limit fall partway through
        // the second chunk.
        Sink sink(0, 100);
        CsvWriter writer(sink, u"", 64);
        auto entry = entries.begin();
        // write() returns false once the device refuses, so the loop stops at the first entry that
        // fails.
        while (entry != entries.end() && writer.write(*entry))
            ++entry;
        QVERIFY(entry != entries.end());
        // The sink was trimmed to exactly 100 bytes, proving the short write before the refusal
        // was accepted.
        QCOMPARE(sink.bytes.size(), 100);
        // Once refused, the writer does not keep knocking.
        const qint64 writes = sink.writes;
        // After a failure, write() and finish() both return false without calling the sink again.
        QVERIFY(!writer.write(*entry));
        QVERIFY(!writer.finish());
        QCOMPARE(sink.writes, writes);
        // The sink already holds 100 bytes and refuses every call, so a fresh write_csv must
        // report failure.
        QVERIFY(!write_csv(sink, entries, u""));
    }
};

QTEST_MAIN(TestExportFormat)
#include "test_export_format.moc"
