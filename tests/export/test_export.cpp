// Export CSV and Export TXT as the user meets them: the boxes, the dialog,
// the bytes on disk, and failures that must leave an earlier file as it was.
#include "app/app.h"
#include "fake_audio_engine.h"
#include "fake_prompts.h"
#include "log/log_entries.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

namespace {

// The recording path and the log entries one golden file was made from. fill() copies both into an
// App.
struct Case {
    QString file;
    QList<LogEntry> entries;
};

// The logs behind the golden files in golden/.
Case golden_case(const QString& name) {
    // The "quoting" case puts commas, double quotes, a bare LF, a lone CR and a CR LF inside
    // fields. It also has empty tags and notes, and a whole number of seconds such as 75.0, which
    // both writers must handle.
    if (name == QLatin1String("quoting"))
        return {QStringLiteral("/data/my recordings/night 1.wav"),
                {{"00:07", 7.412, "voice", "faint word near the door"},
                 {"01:15", 75.0, "knock", ""},
                 {"02:03", 123.5, "door, back", "she said \"wait\""},
                 {"10:00", 600.0, "", "line one\nline two"},
                 {"59:59", 3599.999, "cr", "a\rb\r\nc"}}};
    // The "no_file" case has an empty recording path and two identical all-zero entries. Each
    // format must write a blank file field and keep duplicate rows.
    if (name == QLatin1String("no_file"))
        return {QString(),
                {{"00:00", 0.0, "", ""}, {"00:00", 0.0, "", ""}, {"00:01", 1.0, "x", ""}}};
    // Any name other than the two above gets this case, including "non_ascii". It has a non-ASCII
    // path that also holds a comma and quotes, non-ASCII tags and notes, and a timestamp with four
    // digits of minutes.
    return {QStringLiteral("/home/zoë/a,b \"x\"/Straße.wav"),
            {{"00:12", 12.5, "Tür", "声が聞こえる 👻"},
             {"01:01", 61.234, "café", "naïve, “curly” quotes"},
             {"1666:40", 100000.0, "ünïcödé", "€"}}};
}

// Returns an empty array both for a file that cannot be opened and for an empty file. For that
// reason, callers that need a real file check that the result is not empty.
QByteArray read_file(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Succeeds only if a single write call takes every byte. WriteOnly truncates a file that already
// exists.
bool write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every name in a folder, hidden ones included, to spot a stray temporary.
QStringList listing(const QString& dir) {
    // NoDotAndDotDot drops "." and "..", and sorting by name makes two listings of the same folder
    // compare equal. Hidden and System include the entries that a temporary file could show up as.
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// This is the C library's message for an errno value. The failure test expects the error box to
// carry exactly this wording.
QString system_text(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Returns an empty string on success; anything else is the reason for the failure. waitForFinished
// also returns false when the program cannot start at all, so a missing binary or a 30-second
// timeout comes back as errorString.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30'000))
        return process.errorString().isEmpty() ? QStringLiteral("did not finish")
                                               : process.errorString();
    // A crash fails here even if the exit code reads 0. Otherwise the message is the trimmed
    // stderr followed by the exit code.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString::fromLocal8Bit(process.readAllStandardError()).trimmed() +
               QStringLiteral(" (exit %1)").arg(process.exitCode());
    return {};
}

// A tmpfs mounted on a folder for the life of the guard, so that a failed
// assertion still unmounts it.
class TmpfsMount {
public:
    // Mounting needs root. On failure, mounted stays false, so the destructor does nothing, and
    // failure keeps the reason for the skip message.
    TmpfsMount(const QString& dir_, const QString& options) : dir(dir_) {
        failure = run(QStringLiteral("mount"), {"-t", "tmpfs", "-o", options, "tmpfs", dir});
        mounted = failure.isEmpty();
    }
    // If the plain unmount fails, for example because the folder is busy, a lazy unmount detaches
    // it anyway. Without that, the folder would stay mounted when the temporary directory under it
    // is removed.
    ~TmpfsMount() {
        if (mounted && !run(QStringLiteral("umount"), {dir}).isEmpty())
            run(QStringLiteral("umount"), {"-l", dir});
    }
    // Copies are deleted because two guards would both unmount the same folder.
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    // Changes the options of the tmpfs in place and keeps the files already on it. Like run(), it
    // returns an empty string on success.
    QString remount(const QString& options) {
        return run(QStringLiteral("mount"), {"-o", "remount," + options, dir});
    }

    QString dir;
    QString failure;
    bool mounted = false;
};

// Expands to a brace-less if statement, so use it only as a statement of its own and never before
// an else. QSKIP returns from the test function, which ends the test there.
#define SKIP_UNLESS_MOUNTED(mount)                                                                 \
    if (!(mount).mounted)                                                                          \
    QSKIP(qPrintable("cannot mount a tmpfs here (this needs root): " + (mount).failure))

// What export must never change.
struct State {
    QString current_file;
    bool is_playing;
    QStringList entries;
    // The defaulted == compares all three fields, so a single QVERIFY shows that export changed
    // neither the file, the playing flag nor any entry.
    bool operator==(const State&) const = default;
};

// Flattens each entry to "timestamp|seconds|tag|note". Seconds are printed with 17 significant
// digits so that any change to the double shows; for example, 0.1 + 0.2 prints as
// 0.30000000000000004, not 0.3.
State state_of(const App& app) {
    State state{app.current_file, app.is_playing, {}};
    for (const LogEntry& entry : *app.entries)
        state.entries << QStringList{entry.timestamp, QString::number(entry.seconds, 'g', 17),
                                     entry.tag, entry.note}
                             .join(u'|');
    return state;
}

// Holds, for one format, the name shown in the boxes, the save dialog's filter and default suffix,
// and the App member to call.
struct Format {
    QString name;
    QString filter;
    QString suffix;
    // A pointer to a member function, called as (app.*f.run)().
    void (App::*run)();
};

// Any name other than "CSV" gives the TXT format.
Format format(const QString& name) {
    if (name == QLatin1String("CSV"))
        return {name, QStringLiteral("CSV (*.csv)"), QStringLiteral("csv"), &App::export_csv};
    return {name, QStringLiteral("Text (*.txt)"), QStringLiteral("txt"), &App::export_txt};
}

// Data function shared by the tests that run once per format: one row for CSV and one for TXT.
void add_format_rows() {
    QTest::addColumn<QString>("format");
    QTest::newRow("csv") << QStringLiteral("CSV");
    QTest::newRow("txt") << QStringLiteral("TXT");
}

// Boxes as "kind|title|text", so that a mismatch shows what differs.
using Boxes = QStringList;

// Joins each box into one string, so a failed QCOMPARE of two lists prints the box that differs in
// full.
Boxes shown(const QList<FakePrompts::Box>& boxes) {
    Boxes texts;
    for (const FakePrompts::Box& box : boxes)
        texts << box.kind + u'|' + box.title + u'|' + box.text;
    return texts;
}

Boxes one_box(const char* kind, const QString& title, const QString& text) {
    return {QString::fromLatin1(kind) + u'|' + title + u'|' + text};
}

// The box expected after a successful export: the format name, then the full path on a line of its
// own.
Boxes exported(const QString& format, const QString& path) {
    return one_box("information", QStringLiteral("Exported"),
                   QStringLiteral("Saved %1 to:\n").arg(format) + path);
}

} // namespace

// QTEST_MAIN makes a single TestExport, so this one engine and its recorded calls last across all
// tests. matches_golden_bytes requires that none were made.
class TestExport : public QObject {
    Q_OBJECT

    FakeAudioEngine engine;

    // Appends to the entries the App already holds; it does not replace them.
    static void fill(App& app, const Case& c) {
        app.current_file = c.file;
        for (const LogEntry& entry : c.entries)
            app.entries->append(entry);
    }

private slots:
    void matches_golden_bytes_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("name");
        // Three cases in each of two formats give six rows, named like "quoting csv".
        for (const char* name : {"quoting", "no_file", "non_ascii"}) {
            QTest::addRow("%s csv", name) << QStringLiteral("CSV") << QString::fromLatin1(name);
            QTest::addRow("%s txt", name) << QStringLiteral("TXT") << QString::fromLatin1(name);
        }
    }
    void matches_golden_bytes() {
        QFETCH(QString, format);
        QFETCH(QString, name);
        const Format f = ::format(format);
        QTemporaryDir dir;
        FakePrompts prompts;
        App app(engine, prompts);
        fill(app, golden_case(name));
        // Playing is set to true so the later state check also proves that export leaves playback
        // alone.
        app.is_playing = true;
        const State before = state_of(app);
        // The space in the file name checks that the path reaches the file system unchanged.
        const QString path = dir.filePath("out file." + f.suffix);
        // The fake save dialog answers with this queued path.
        prompts.answers.enqueue(path);

        (app.*f.run)();

        QCOMPARE(shown(prompts.boxes), exported(format, path));
        const QByteArray golden =
            read_file(QStringLiteral(EXPORT_GOLDEN "/%1.%2").arg(name, f.suffix));
        // A missing golden file reads as empty. Checking for that here fails the test clearly
        // rather than as a confusing byte mismatch.
        QVERIFY(!golden.isEmpty());
        QCOMPARE(read_file(path), golden);
        // Only the exported file may be in the folder, so no temporary file was left behind.
        QCOMPARE(listing(dir.path()), QStringList{"out file." + f.suffix});
        QVERIFY(state_of(app) == before);
        QVERIFY(engine.calls.isEmpty());
    }

    void empty_log_asks_nothing_data() { add_format_rows(); }
    void empty_log_asks_nothing() {
        QFETCH(QString, format);
        FakePrompts prompts;
        // A real answer is queued so that, if a dialog did open, the write would land here; the
        // file check below then proves none was shown.
        prompts.answers.enqueue(QStringLiteral("/tmp/never-written"));
        App app(engine, prompts);
        app.current_file = QStringLiteral("/data/a.wav");

        (app.*::format(format).run)();

        QCOMPARE(shown(prompts.boxes), one_box("information", QStringLiteral("Nothing to export"),
                                               QStringLiteral("No entries to export yet.")));
        QVERIFY(prompts.dialogs.isEmpty());
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/never-written")));
        QVERIFY(app.entries->empty());
    }

    void cancelled_dialog_does_nothing_data() { add_format_rows(); }
    // No answer is queued. The test expects exactly one save dialog, with this format's filter and
    // suffix, then no box and no change to the App.
    void cancelled_dialog_does_nothing() {
        QFETCH(QString, format);
        const Format f = ::format(format);
        FakePrompts prompts;
        App app(engine, prompts);
        fill(app, golden_case(QStringLiteral("quoting")));
        const State before = state_of(app);

        (app.*f.run)();

        QCOMPARE(prompts.dialogs.size(), 1);
        QCOMPARE(prompts.dialogs[0].kind, QStringLiteral("save"));
        QCOMPARE(prompts.dialogs[0].filters, QStringList{f.filter});
        QCOMPARE(prompts.dialogs[0].default_suffix, f.suffix);
        QVERIFY(prompts.boxes.isEmpty());
        QVERIFY(state_of(app) == before);
    }

    void replaces_an_existing_file_data() { add_format_rows(); }
    void replaces_an_existing_file() {
        QFETCH(QString, format);
        const Format f = ::format(format);
        QTemporaryDir dir;
        const QString path = dir.filePath("log." + f.suffix);
        // The file is filled with 100,000 bytes, more than any golden file. If the export did not
        // truncate it, trailing 'x' bytes would remain and the byte comparison would fail.
        QVERIFY(write_file(path, QByteArray(100'000, 'x')));
        FakePrompts prompts;
        App app(engine, prompts);
        fill(app, golden_case(QStringLiteral("no_file")));
        prompts.answers.enqueue(path);

        (app.*f.run)();

        QCOMPARE(shown(prompts.boxes), exported(format, path));
        QCOMPARE(read_file(path),
                 read_file(QStringLiteral(EXPORT_GOLDEN "/no_file.%1").arg(f.suffix)));
        QCOMPARE(listing(dir.path()), QStringList{"log." + f.suffix});
    }

    // Each failure shows the system's own text and leaves the folder exactly
    // as it was: the earlier file whole and no temporary beside it.
    void failure_leaves_earlier_file_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("situation");
        // Five situations in each of two formats give ten rows.
        for (const char* situation : {"no folder", "target is a folder", "read-only folder",
                                      "read-only folder, new name", "disk full"}) {
            QTest::addRow("%s csv", situation)
                << QStringLiteral("CSV") << QString::fromLatin1(situation);
            QTest::addRow("%s txt", situation)
                << QStringLiteral("TXT") << QString::fromLatin1(situation);
        }
    }
    void failure_leaves_earlier_file() {
        QFETCH(QString, format);
        QFETCH(QString, situation);
        const Format f = ::format(format);
        QTemporaryDir dir;
        const QString folder = dir.filePath("folder");
        QVERIFY(QDir().mkdir(folder));
        const QString path = folder + "/log." + f.suffix;
        const QByteArray earlier = "earlier export\n";
        // Only the tmpfs situations mount. The guard is declared after dir, so it is destroyed
        // first and unmounts before the temporary directory is deleted.
        std::optional<TmpfsMount> mount;
        // Empty where Qt words the failure itself rather than passing on the
        // system's text; then any real description will do.
        QString text;

        if (situation == QLatin1String("no folder")) {
            // With the folder removed, opening the target fails with ENOENT, and there is no
            // earlier file to keep.
            QVERIFY(QDir().rmdir(folder));
            text = system_text(ENOENT);
        } else if (situation == QLatin1String("target is a folder")) {
            // A non-empty folder sits at the target name. The export must neither remove it nor
            // touch the file inside it.
            QVERIFY(QDir().mkdir(path));
            QVERIFY(write_file(path + "/inside", earlier));
        } else if (situation.startsWith(QLatin1String("read-only folder"))) {
            mount.emplace(folder, QStringLiteral("size=1M"));
            SKIP_UNLESS_MOUNTED(*mount);
            // With "new name", the earlier file sits under another name, so the export has to
            // create a file in a read-only folder and gets EROFS. Otherwise the target already
            // exists and text stays empty.
            const bool new_name = situation.endsWith(QLatin1String("new name"));
            QVERIFY(write_file(new_name ? folder + "/other" : path, earlier));
            // Remounting read-only keeps the file that was just written.
            const QString refused = mount->remount(QStringLiteral("ro"));
            QVERIFY2(refused.isEmpty(), qPrintable(refused));
            if (new_name)
                text = system_text(EROFS);
        } else {
            // A 64 KiB tmpfs. The earlier file fits, but the export below runs out of space and
            // ENOSPC is expected.
            mount.emplace(folder, QStringLiteral("size=64k"));
            SKIP_UNLESS_MOUNTED(*mount);
            QVERIFY(write_file(path, earlier));
            text = system_text(ENOSPC);
        }
        // Snapshot taken after setup and before the export, to compare against afterwards.
        const QStringList folder_before = listing(folder);

        FakePrompts prompts;
        App app(engine, prompts);
        // Well over the 64 KiB of the small disk.
        for (int i = 0; i < 3000; ++i)
            app.entries->append({QStringLiteral("00:01"), 1.0, QStringLiteral("tag"),
                                 QString(60, u'n') + QString::number(i)});
        // Each note is 60 'n' characters plus an index, so 3000 records come to well over 180,000
        // bytes.
        app.current_file = QStringLiteral("/data/a.wav");
        const State before = state_of(app);
        prompts.answers.enqueue(path);

        (app.*f.run)();

        QCOMPARE(prompts.boxes.size(), 1);
        const QString first_line = QStringLiteral("Failed to export %1:\n").arg(format);
        const FakePrompts::Box& box = prompts.boxes[0];
        // Only the first line of the box text is fixed. The rest is the error description, checked
        // next.
        QCOMPARE(box.kind + u'|' + box.title + u'|' + box.text.left(first_line.size()),
                 "error|Error|" + first_line);
        const QString description = box.text.mid(first_line.size());
        // When no system text is expected, any description is accepted except an empty one or the
        // generic "Unknown error".
        if (text.isEmpty())
            QVERIFY2(!description.isEmpty() && description != QLatin1String("Unknown error"),
                     qPrintable(description));
        else
            QCOMPARE(description, text);

        QCOMPARE(listing(folder), folder_before);
        // Each situation checks the earlier file where it sits. "no folder" has none, so only the
        // listing is compared.
        if (situation == QLatin1String("target is a folder"))
            QCOMPARE(read_file(path + "/inside"), earlier);
        else if (situation.endsWith(QLatin1String("new name")))
            QCOMPARE(read_file(folder + "/other"), earlier);
        else if (situation != QLatin1String("no folder"))
            QCOMPARE(read_file(path), earlier);
        QVERIFY(state_of(app) == before);
    }
};

// QTEST_MAIN runs every private slot, calling each *_data slot before its test once per row.
QTEST_MAIN(TestExport)
#include "test_export.moc"
