// Capturing moments into the log, the table over it, and emptying it.
#include "app/app.h"
#include "fake_audio_engine.h"
#include "fake_prompts.h"
#include "log/capture.h"
#include "log/log_entries.h"
#include "transport.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace {

// Runs the handlers named, in order; a load answers with a path.
void run(App& app, FakePrompts& prompts, const QStringList& steps) {
    // Steps run in list order, so a list such as {"load", "play", "pause"} leaves the transport
    // paused; every name other than "load" goes to press_transport.
    for (const QString& step : steps) {
        if (step == QLatin1String("load")) {
            // The answer is queued before load_audio so the fake file prompt has a path to return.
            // Every load made here uses this one path, which the "same file again" row of
            // load_against_the_log relies on.
            prompts.answers.enqueue(QStringLiteral("/recordings/night.ogg"));
            app.load_audio();
        } else if (!press_transport(app, step)) {
            // A step that press_transport does not accept fails the test, with the step's own name
            // as the message.
            QFAIL(qPrintable(step));
        }
    }
}

// Both fields are filled first, because add_timestamp takes no arguments and reads the tag and
// note from the entry widgets.
void capture(App& app, const QString& tag, const QString& note) {
    app.tag_entry->setText(tag);
    app.note_entry->setText(note);
    app.add_timestamp();
}

// The table's texts, row by row, as "time|tag|note".
QStringList shown_rows(const App& app) {
    // Reads through the view's own model, so comparing with entry_rows checks what the table shows
    // and not only the container.
    const QAbstractItemModel* model = app.tree->model();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Builds the same "time|tag|note" form from the entries container itself, so the two lists can be
// compared directly.
QStringList entry_rows(const App& app) {
    QStringList rows;
    for (const LogEntry& entry : *app.entries)
        rows << entry.timestamp + QLatin1Char('|') + entry.tag + QLatin1Char('|') + entry.note;
    return rows;
}

} // namespace

// Every slot builds its own App over the fake engine and prompts held here.
class TestTagLog : public QObject {
    Q_OBJECT

    FakeAudioEngine engine;
    // Holds the queued answers for file prompts and records every message box shown.
    FakePrompts prompts;

private slots:
    // Qt Test calls this before every test function and every data row, so position reads, queued
    // answers and boxes never carry over from one row to the next.
    void init() {
        engine = FakeAudioEngine();
        prompts = FakePrompts();
    }

    // Each row gives a position in seconds and raw texts, then the timestamp, the stored seconds
    // and the trimmed texts that make_log_entry must produce.
    void entry_from_position_and_texts_data() {
        QTest::addColumn<double>("position");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("timestamp");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("trimmed_tag");
        QTest::addColumn<QString>("trimmed_note");

        const QString voice = QStringLiteral("voice");
        const QString door = QStringLiteral("faint word near the door");
        QTest::newRow("start") << 0.0 << voice << door << "00:00" << 0.0 << voice << door;
        // The text is truncated from the position as taken, the seconds rounded.
        QTest::newRow("59.9996") << 59.9996 << voice << door << "00:59" << 60.0 << voice << door;
        // Exactly sixty seconds rolls the minutes field over to 01:00.
        QTest::newRow("60") << 60.0 << voice << door << "01:00" << 60.0 << voice << door;
        // Stored just below the half: a decimal tie in name only.
        QTest::newRow("1.0005") << 1.0005 << voice << door << "00:01" << 1.0 << voice << door;
        // An ordinary value: the seconds keep three decimals (1.2345 becomes 1.234), and the text
        // keeps only whole seconds, 00:01.
        QTest::newRow("1.2345") << 1.2345 << voice << door << "00:01" << 1.234 << voice << door;
        // Stored just above the half.
        QTest::newRow("0.0005") << 0.0005 << voice << door << "00:00" << 0.001 << voice << door;
        // Exact binary ties go to the even digit, down and up.
        QTest::newRow("0.0625") << 0.0625 << voice << door << "00:00" << 0.062 << voice << door;
        QTest::newRow("0.1875") << 0.1875 << voice << door << "00:00" << 0.188 << voice << door;
        // 7384.5678 s is 123 minutes and 4.5678 s, so minutes are never folded into hours and may
        // run past two digits.
        QTest::newRow("long recording")
            << 7384.5678 << voice << door << "123:04" << 7384.568 << voice << door;
        // A tag and a note made only of ASCII white space both trim to empty strings, and the
        // entry is still made.
        QTest::newRow("only spaces") << 1.5 << "   "
                                     << "\t \n"
                                     << "00:01" << 1.5 << ""
                                     << "";
        // No-break, ideographic, em, line-separator and next-line characters count as white space
        // at either end, while the double space inside the note is kept.
        QTest::newRow("unicode spaces") << 1.5 << QStringLiteral("\u00a0\u3000voice\u2003")
                                        << QStringLiteral("\u2028 faint  word\u0085") << "00:01"
                                        << 1.5 << voice << "faint  word";
        // Only white space is trimmed: a zero-width space is text.
        QTest::newRow("zero-width space")
            << 1.5 << QStringLiteral("\u200bvoice") << QStringLiteral("Grüße, 声 ") << "00:01"
            << 1.5 << QStringLiteral("\u200bvoice") << QStringLiteral("Grüße, 声");
    }
    void entry_from_position_and_texts() {
        QFETCH(double, position);
        QFETCH(QString, tag);
        QFETCH(QString, note);
        QFETCH(QString, timestamp);
        QFETCH(double, seconds);
        QFETCH(QString, trimmed_tag);
        QFETCH(QString, trimmed_note);
        // The position is passed in seconds as a double, together with the untrimmed texts.
        const LogEntry entry = make_log_entry(position, tag, note);
        QCOMPARE(entry.timestamp, timestamp);
        // Exactly the double nearest the decimal, not merely close to it.
        QVERIFY2(entry.seconds == seconds, qPrintable(QString::number(entry.seconds, 'g', 17)));
        QCOMPARE(entry.tag, trimmed_tag);
        QCOMPARE(entry.note, trimmed_note);
    }

    // Each row reaches a transport state through run's steps, sets the engine's position in
    // milliseconds, and expects the entry's timestamp, its seconds, and how many times one capture
    // reads the engine.
    void capture_takes_the_position_once_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<qint64>("engine_ms");
        QTest::addColumn<QString>("timestamp");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("reads");

        // Resume needs no file, so the flag is set while nothing is loaded.
        QTest::newRow("no file loaded")
            << QStringList{"resume"} << qint64(5000) << "00:00" << 0.0 << 0;
        // Loaded but never played: the capture stores zero without asking the engine, even though
        // the engine would report 5000 ms.
        QTest::newRow("loaded, never played")
            << QStringList{"load"} << qint64(5000) << "00:00" << 0.0 << 0;
        // After stop, the engine is likewise not read and the position is zero.
        QTest::newRow("stopped") << QStringList{"load", "play", "stop"} << qint64(5000) << "00:00"
                                 << 0.0 << 0;
        // While playing, one read: 61234 ms gives 61.234 s and 01:01.
        QTest::newRow("playing") << QStringList{"load", "play"} << qint64(61234) << "01:01"
                                 << 61.234 << 1;
        // Paused still reads the engine once; 59999 ms gives 59.999 s but truncates to 00:59.
        QTest::newRow("paused") << QStringList{"load", "play", "pause"} << qint64(59999) << "00:59"
                                << 59.999 << 1;
        // A negative engine position still costs one read and is stored as zero.
        QTest::newRow("engine without position")
            << QStringList{"load", "play"} << qint64(-1) << "00:00" << 0.0 << 1;
    }
    void capture_takes_the_position_once() {
        QFETCH(QStringList, steps);
        QFETCH(qint64, engine_ms);
        QFETCH(QString, timestamp);
        QFETCH(double, seconds);
        QFETCH(int, reads);
        App app(engine, prompts);
        run(app, prompts, steps);
        // Set after the steps, so the capture alone decides what is read from it.
        engine.position = engine_ms;
        // Reads made by load or play are left out by counting from here, so the comparison below
        // counts the capture's reads alone.
        const int reads_before = engine.position_reads;
        // Spaces around the tag check that trimming also happens on the capture path.
        capture(app, QStringLiteral(" voice "), QStringLiteral("faint word near the door"));
        QCOMPARE(engine.position_reads - reads_before, reads);
        QCOMPARE(app.entries->size(), std::size_t(1));
        const LogEntry& entry = (*app.entries)[0];
        QCOMPARE(entry.timestamp, timestamp);
        QVERIFY2(entry.seconds == seconds, qPrintable(QString::number(entry.seconds, 'g', 17)));
        QCOMPARE(entry.tag, QStringLiteral("voice"));
        QCOMPARE(entry.note, QStringLiteral("faint word near the door"));
        QVERIFY(prompts.boxes.isEmpty());
    }

    void fields_are_emptied_after_every_capture() {
        App app(engine, prompts);
        // The note of only spaces trims to empty.
        capture(app, QStringLiteral(" voice "), QStringLiteral("   "));
        QVERIFY(app.tag_entry->text().isEmpty());
        QVERIFY(app.note_entry->text().isEmpty());
        // A second capture without typing.
        app.add_timestamp();
        // The second capture, made with both fields empty, still adds an entry; with nothing
        // loaded, both entries sit at 00:00.
        QCOMPARE(entry_rows(app), (QStringList{"00:00|voice|", "00:00||"}));
        QVERIFY(app.tag_entry->text().isEmpty());
        QVERIFY(app.note_entry->text().isEmpty());
        QVERIFY(prompts.boxes.isEmpty());
    }

    void table_mirrors_entries() {
        App app(engine, prompts);
        // The tester checks the model's consistency on every signal it emits for the rest of the
        // test, including the appends and the reset below.
        QAbstractItemModelTester tester(app.entries);
        // The view shows the entries model itself, with no proxy between them.
        QCOMPARE(app.tree->model(), app.entries);
        run(app, prompts, {"load", "play"});
        const QStringList tags{"voice", "door", "steps"};
        for (int i = 0; i < tags.size(); ++i) {
            // Positions 30500, 61000 and 91500 ms give 00:30, 01:01 and 01:31.
            engine.position = 30'500 * (i + 1);
            capture(app, tags[i], QStringLiteral("note %1").arg(i));
        }
        QCOMPARE(entry_rows(app),
                 (QStringList{"00:30|voice|note 0", "01:01|door|note 1", "01:31|steps|note 2"}));
        QCOMPARE(shown_rows(app), entry_rows(app));

        // Counts modelReset, so it can show that clearing resets the model exactly once and that
        // clearing an empty log emits nothing.
        QSignalSpy resets(app.entries, &QAbstractItemModel::modelReset);
        app.clear_log();
        QVERIFY(app.entries->empty());
        QCOMPARE(app.tree->model()->rowCount(), 0);
        QCOMPARE(resets.size(), 1);
        // Clearing an empty log does nothing at all.
        app.clear_log();
        QCOMPARE(resets.size(), 1);

        // A capture after clearing adds to the emptied model, and the view follows it.
        capture(app, QStringLiteral("again"), {});
        QCOMPARE(shown_rows(app), entry_rows(app));
        QCOMPARE(app.tree->model()->rowCount(), 1);
        QVERIFY(prompts.boxes.isEmpty());
    }

    // Each row gives the file prompt's answer, whether the engine's load fails, how many entries
    // must remain, and how many boxes may appear.
    void load_against_the_log_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("load_fails");
        QTest::addColumn<int>("rows_after");
        QTest::addColumn<int>("boxes");

        // A successful load empties the log, even when the new file is the one already loaded.
        QTest::newRow("success") << "/recordings/other.ogg" << false << 0 << 0;
        QTest::newRow("same file again") << "/recordings/night.ogg" << false << 0 << 0;
        // An empty answer is a cancelled prompt, and the log is kept.
        QTest::newRow("cancelled") << "" << false << 2 << 0;
        // A failed load keeps the log and shows only its error box.
        QTest::newRow("failed") << "/recordings/broken.ogg" << true << 2 << 1;
    }
    void load_against_the_log() {
        QFETCH(QString, answer);
        QFETCH(bool, load_fails);
        QFETCH(int, rows_after);
        QFETCH(int, boxes);
        App app(engine, prompts);
        run(app, prompts, {"load", "play"});
        capture(app, QStringLiteral("voice"), {});
        capture(app, QStringLiteral("door"), {});
        const QStringList before = entry_rows(app);
        if (load_fails)
            engine.fail_on = {"load"};
        prompts.answers.enqueue(answer);
        app.load_audio();
        QCOMPARE(app.entries->size(), std::size_t(rows_after));
        QCOMPARE(shown_rows(app), entry_rows(app));
        if (rows_after > 0)
            QCOMPARE(entry_rows(app), before);
        // Emptied without a question: at most the failure's own error box.
        QCOMPARE(prompts.boxes.size(), boxes);
    }

    void newest_row_is_in_view_in_a_long_log() {
        App app(engine, prompts);
        // The window must be shown and exposed so that viewport and visualRect give real geometry.
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        run(app, prompts, {"load", "play"});
        // 499 captures, so the next one lands at row 499.
        for (int i = 0; i < 499; ++i)
            capture(app, QString::number(i), {});
        // Lets the view lay out the rows and carry out any deferred scrolling before the scroll
        // bar is moved.
        QCoreApplication::processEvents();
        // The user has scrolled back to the first captures.
        app.tree_scrollbar->setValue(0);
        QCoreApplication::processEvents();
        const QModelIndex first = app.entries->index(0, 0);
        // Row 0 is really in view after scrolling back to the top.
        QVERIFY(app.tree->viewport()->rect().contains(app.tree->visualRect(first)));

        capture(app, QStringLiteral("newest"), {});
        QCoreApplication::processEvents();
        // Row 499 is the 500th entry; the tag column identifies it.
        const QModelIndex newest = app.entries->index(499, LogEntries::tag);
        QCOMPARE(newest.data().toString(), QStringLiteral("newest"));
        QVERIFY(app.tree->viewport()->rect().contains(app.tree->visualRect(newest)));
        QVERIFY(app.tree_scrollbar->value() > 0);
        // tree_scrollbar and the view's own vertical scroll bar must agree.
        QCOMPARE(app.tree_scrollbar->value(), app.tree->verticalScrollBar()->value());
    }
};

// QTEST_MAIN creates a full QApplication, which the App's widgets and window need.
QTEST_MAIN(TestTagLog)
#include "test_tag_log.moc"
