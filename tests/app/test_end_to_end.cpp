// The real program in a real window: Qt's own dialogs and message boxes on an
// X server, the SDL engine on the dummy driver, driven by clicks and typing.
#include "app/app.h"
#include "app/qt_prompts.h"
#include "log/log_entries.h"
#include "playback/helper_audio_engine.h"
#include "xvfb_server.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QQueue>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <charconv>
#include <functional>

namespace {

// Set in main from the display server's failure text before any test runs; when it is not empty,
// initTestCase skips the whole run instead of failing it, since there is no display to drive.
QString skip_reason;

// Acts on modal windows as they open, one action per window, in order.
class ModalScript : public QObject {
public:
    // The poll fires every 10 ms for the script's whole life. A dialog's or box's modal loop keeps
    // processing timers, so steps still run while the click that opened the window has not yet
    // returned.
    ModalScript() {
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [this] { step(); });
        poll.start();
    }
    // Queue each action before the click that opens its window, because that click blocks until
    // the modal window closes again.
    void then(std::function<void(QWidget*)> action) { actions.enqueue(std::move(action)); }
    bool done() const { return actions.isEmpty(); }

private:
    // `handled` keeps a window that is still closing from taking a second action on a later poll.
    // As a QPointer it turns null when that window is deleted, so a new window is never mistaken
    // for it. The visibility check waits until the window is actually shown.
    void step() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == handled || actions.isEmpty() || !modal->isVisible())
            return;
        handled = modal;
        actions.dequeue()(modal);
        // A window the action failed to close would block the test for good.
        QTimer::singleShot(3000, modal, [modal] {
            if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible()) {
                qWarning("closing a modal window left open: %s", modal->metaObject()->className());
                dialog->reject();
            }
        });
    }
    QTimer poll;
    QQueue<std::function<void(QWidget*)>> actions;
    QPointer<QWidget> handled;
};

// Enters a path into a file dialog's name field and presses Enter. The path
// goes in as one edit, as when pasted: typed a key at a time, the dialog's
// completion selects each folder passed on the way in its list, and those
// selections would count as the answer.
auto enter_path(const QString& path) {
    // The path is captured by value so the action outlives the enter_path call that built it. A
    // failed QVERIFY here returns only from this lambda, but it still marks the test as failed.
    return [path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY2(dialog, qPrintable(modal->metaObject()->className()));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setFocus();
        QGuiApplication::clipboard()->setText(path);
        QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
        // The wait gives the completer time to open its popup. Closing the popup makes Return
        // reach the dialog's accept rather than pick a completion. startsWith leaves room for
        // anything the dialog appends to the name.
        QTest::qWait(300);
        QCompleter* completer = name->completer();
        if (completer && completer->popup()->isVisible())
            QTest::keyClick(completer->popup(), Qt::Key_Escape);
        QVERIFY(dialog->selectedFiles().value(0).startsWith(path));
        QTest::keyClick(name, Qt::Key_Return);
    };
}

// Notes a message box's title and text, then presses its OK button.
auto read_box(QStringList& seen) {
    // `seen` is captured by reference, so the list must outlive every queued action. Title and
    // text are joined with '|' so that one string comparison checks both.
    return [&seen](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY2(box, qPrintable(modal->metaObject()->className()));
        seen << box->windowTitle() + QLatin1Char('|') + box->text();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    };
}

// Types text key by key; a letter beyond ASCII comes as its text alone, as
// from a keyboard layout or an input method.
void type(QWidget* widget, const QString& text) {
    // Loops over UTF-16 units. An ASCII unit goes through keyClick as a key code; any other unit
    // is sent with Qt::Key_unknown and the character as the event's text.
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Returns the first button whose label matches exactly, or nullptr when none does.
QPushButton* button(App& app, const QString& text) {
    for (QPushButton* b : app.findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

void click(App& app, const char* text) {
    QPushButton* b = button(app, QString::fromLatin1(text));
    QVERIFY2(b, text);
    QTest::mouseClick(b, Qt::LeftButton);
}

// to_chars in fixed format with no precision gives the shortest text that reads back as the same
// double; a whole number gets ".0". For example, 2.0 gives "2" and then "2.0", while 0.3 stays
// "0.3".
QByteArray shortest(double value) {
    char buffer[64];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr;
    QByteArray text(buffer, end - buffer);
    if (!text.contains('.'))
        text += ".0";
    return text;
}

// A file that cannot be opened yields a marker rather than empty bytes, so a failed comparison
// shows that the file was missing, not that it was empty.
QByteArray read_file(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT

private slots:
    // Requiring the xcb platform keeps the test from silently passing on an offscreen platform.
    void initTestCase() {
        if (!skip_reason.isEmpty())
            QSKIP(qPrintable(QStringLiteral("end-to-end test skipped: ") + skip_reason));
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }

    void load_play_capture_export_clear() {
        const QString fixture = QStringLiteral(CORVANE_FIXTURES "/tone.wav");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        HelperAudioEngine engine{CORVANE_AUDIO_HELPER};
        engine.open();
        QtPrompts prompts;
        App app(engine, prompts);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        QCOMPARE(app.windowTitle(), QStringLiteral("Corvane — Tk"));

        ModalScript script;
        QStringList boxes;

        script.then(enter_path(fixture));
        click(app, "Load Audio");
        QVERIFY(script.done());
        QCOMPARE(app.file_label->text(), QStringLiteral("tone.wav"));
        QCOMPARE(app.current_file, fixture);

        click(app, "Play");
        QTest::qWait(300);
        click(app, "Pause");
        // The displayed time must hold still while paused: it is read once, and read again 250 ms
        // later.
        const QString paused_at = app.time_var.get();
        QTest::qWait(250);
        QCOMPARE(app.time_var.get(), paused_at);
        // The tag is typed with spaces around it, and the expected CSV further down holds just
        // "door", so the spaces are trimmed. The note's comma forces CSV quoting.
        type(app.tag_entry, QStringLiteral("  door "));
        type(app.note_entry, QStringLiteral("knock, twice"));
        click(app, "Add Timestamp");
        QVERIFY(app.tag_entry->text().isEmpty());
        QVERIFY(app.note_entry->text().isEmpty());

        click(app, "Resume");
        QTest::qWait(200);
        type(app.tag_entry, QStringLiteral("voice"));
        type(app.note_entry, QStringLiteral("she said \"stop\" — twice"));
        click(app, "Add Timestamp");
        QCOMPARE(app.entries->rowCount(), 2);
        const LogEntry first = (*app.entries)[0];
        const LogEntry second = (*app.entries)[1];
        // Both entries were captured after some playback, and the second one after the resume, so
        // their times must rise.
        QVERIFY2(first.seconds > 0.0 && first.seconds < second.seconds,
                 qPrintable(QStringLiteral("%1 then %2").arg(first.seconds).arg(second.seconds)));
        // About 0.3 s of playback truncates to "00:00" in format_time, because the seconds are
        // floored before being split.
        QCOMPARE(first.timestamp, QStringLiteral("00:00"));
        QCOMPARE(app.tree->model()->index(1, 2).data().toString(), second.note);

        const QString base = dir.path() + QStringLiteral("/session");
        // Each export opens two modal windows in turn, the save dialog and then the confirmation
        // box, so two actions are queued per click.
        script.then(enter_path(base));
        script.then(read_box(boxes));
        click(app, "Export CSV");
        script.then(enter_path(base));
        script.then(read_box(boxes));
        click(app, "Export TXT");
        QVERIFY(script.done());
        QCOMPARE(boxes, (QStringList{"Exported|Saved CSV to:\n" + base + ".csv",
                                     "Exported|Saved TXT to:\n" + base + ".txt"}));

        click(app, "Clear Log");
        QCOMPARE(app.entries->rowCount(), 0);
        click(app, "Stop");
        QCOMPARE(app.time_var.get(), QStringLiteral("00:00"));
        QCOMPARE(app.findChild<QLabel*>(QStringLiteral("time_label"))->text(),
                 QStringLiteral("00:00"));

        const QByteArray path = fixture.toUtf8();
        // Lines end in CRLF. Fields holding a comma or a quote are wrapped in quotes, with inner
        // quotes doubled. The file column holds the fixture path as UTF-8.
        QCOMPARE(read_file(base + ".csv"),
                 "timestamp,seconds,tag,note,file\r\n"
                 "00:00," +
                     shortest(first.seconds) + ",door,\"knock, twice\"," + path + "\r\n" +
                     second.timestamp.toUtf8() + "," + shortest(second.seconds) +
                     ",voice,\"she said \"\"stop\"\" — twice\"," + path + "\r\n");
        // Entries are numbered from 1 with two spaces between fields, and no newline follows the
        // last entry.
        QCOMPARE(read_file(base + ".txt"),
                 "Corvane Export\nSource file: " + path + "\n\n1. 00:00  door  knock, twice\n2. " +
                     second.timestamp.toUtf8() + "  voice  she said \"stop\" — twice");
    }
};

int main(int argc, char* argv[]) {
    // The server is started before QApplication, which picks its platform and display when it is
    // constructed.
    XvfbServer server;
    skip_reason = server.failure;
    QApplication application(argc, argv);
    TestEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_end_to_end.moc"
