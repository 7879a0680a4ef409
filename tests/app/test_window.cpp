// The window as built at start-up, its resizing, and start-up itself.
#include "app/app.h"
#include "app/startup.h"
#include "fake_audio_engine.h"
#include "fake_prompts.h"
#include "log/log_entries.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

namespace {

// One layout item as text: a widget's shown text (a text field as "[edit]",
// the table as "[tree]", the scrollbar as "[scrollbar]", any other widget by
// object name), a fixed space as "+N", a stretch as "~".
QString describe(QLayoutItem* item) {
    // The tip label is reported by its object name rather than by its long sentence. Any widget
    // type not listed here falls back to its object name, which is how the bands show up in the
    // window row.
    if (QWidget* w = item->widget()) {
        if (auto* button = qobject_cast<QPushButton*>(w))
            return button->text();
        if (auto* label = qobject_cast<QLabel*>(w))
            return label->objectName() == QLatin1String("tip") ? QStringLiteral("tip")
                                                               : label->text();
        if (qobject_cast<QLineEdit*>(w))
            return QStringLiteral("[edit]");
        if (qobject_cast<QTableView*>(w))
            return QStringLiteral("[tree]");
        if (qobject_cast<QScrollBar*>(w))
            return QStringLiteral("[scrollbar]");
        return w->objectName();
    }
    if (QSpacerItem* spacer = item->spacerItem()) {
        const QSizePolicy policy = spacer->sizePolicy();
        // A spacer that expands in either direction counts as a stretch. A fixed spacer is shown
        // by the larger of its two sizes, so addSpacing(5) reads as "+5" whether its layout is
        // horizontal or vertical.
        if (policy.horizontalPolicy() == QSizePolicy::Expanding ||
            policy.verticalPolicy() == QSizePolicy::Expanding)
            return QStringLiteral("~");
        return QStringLiteral("+%1").arg(
            qMax(spacer->sizeHint().width(), spacer->sizeHint().height()));
    }
    // A nested layout or an unknown item yields "?", which makes the layout comparison fail
    // visibly.
    return QStringLiteral("?");
}

QString describe(QLayout* layout) {
    QStringList parts;
    for (int i = 0; i < layout->count(); ++i)
        parts << describe(layout->itemAt(i));
    return parts.join(QLatin1Char('|'));
}

// Searches the whole window by object name and returns null when no widget has that name.
QWidget* band(App& app, const char* name) {
    return app.findChild<QWidget*>(QString::fromLatin1(name));
}

} // namespace

class TestWindow : public QObject {
    Q_OBJECT

    FakeAudioEngine engine;
    // The fake engine and prompts are shared by every test in the class; each test builds its own
    // App around them.
    FakePrompts prompts;

private slots:
    void starts_as_drawn() {
        App app(engine, prompts);
        QCOMPARE(app.windowTitle(), QStringLiteral("Corvane — Tk"));
        QCOMPARE(app.size(), QSize(820, 560));
        QCOMPARE(app.minimumSize(), QSize(760, 520));
        QVERIFY(app.current_file.isEmpty());
        QVERIFY(!app.is_playing);
        QCOMPARE(app.file_label->text(), QStringLiteral("No file loaded"));
        QCOMPARE(app.time_var.get(), QStringLiteral("00:00"));
        QVERIFY(app.tag_entry->text().isEmpty());
        QVERIFY(app.note_entry->text().isEmpty());
        QCOMPARE(app.entries->rowCount(), 0);
        // The window has no menu bar, and the loop below finds no button with a keyboard shortcut.
        QVERIFY(app.menuWidget() == nullptr);
        for (QPushButton* button : app.findChildren<QPushButton*>()) {
            QVERIFY2(button->isEnabled(), qPrintable(button->text()));
            QVERIFY2(button->shortcut().isEmpty(), qPrintable(button->text()));
        }
        // Nine buttons: Load Audio, then Play, Pause, Resume and Stop, then Add Timestamp, then
        // Export CSV, Export TXT and Clear Log.
        QCOMPARE(app.findChildren<QPushButton*>().size(), 9);
    }

    // An empty name selects the central widget. The padding is the layout's contents margins, and
    // the items string is what describe gives for that layout.
    void layout_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QMargins>("padding");
        QTest::addColumn<QString>("items");

        QTest::newRow("window")
            << QString() << QMargins()
            << "file_band|+5|transport_band|+5|tag_band|table_band|action_band|tip|+6";
        QTest::newRow("file") << "file_band" << QMargins(10, 10, 10, 10)
                              << "No file loaded|Load Audio";
        // Two fixed spaces in a row, "+5|+20", set Position apart from Stop. A trailing stretch
        // keeps the row packed to the left.
        QTest::newRow("transport") << "transport_band" << QMargins(10, 0, 10, 0)
                                   << "Play|+5|Pause|+5|Resume|+5|Stop|+5|+20|Position:|+5|00:00|~";
        QTest::newRow("tag") << "tag_band" << QMargins(10, 10, 10, 10)
                             << "Tag:|+4|[edit]|+10|Note:|+4|[edit]|+10|Add Timestamp|~";
        QTest::newRow("table") << "table_band" << QMargins(10, 10, 10, 10) << "[tree]|[scrollbar]";
        QTest::newRow("action") << "action_band" << QMargins(10, 10, 10, 10)
                                << "Export CSV|+5|Export TXT|+5|+5|Clear Log|+5|~";
    }
    void layout() {
        QFETCH(QString, name);
        QFETCH(QMargins, padding);
        QFETCH(QString, items);
        App app(engine, prompts);
        QWidget* widget = name.isEmpty() ? app.centralWidget() : app.findChild<QWidget*>(name);
        QVERIFY(widget);
        QCOMPARE(widget->layout()->contentsMargins(), padding);
        // With zero spacing, every gap between items comes from an explicit spacer, so each gap
        // appears in the items string.
        QCOMPARE(widget->layout()->spacing(), 0);
        QCOMPARE(describe(widget->layout()), items);
    }

    void text_fields_are_sized_in_characters_and_named_by_their_labels() {
        App app(engine, prompts);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        // The fields are sized in widths of the '0' character. The note field being exactly 30 of
        // them wider than the tag field checks that the sizing is by characters and not by pixels.
        const int zero = app.tag_entry->fontMetrics().horizontalAdvance(QLatin1Char('0'));
        QCOMPARE(app.note_entry->width() - app.tag_entry->width(), 30 * zero);
        QAccessibleInterface* tag = QAccessible::queryAccessibleInterface(app.tag_entry);
        QAccessibleInterface* note = QAccessible::queryAccessibleInterface(app.note_entry);
        // The accessible names come from the labels beside the fields, so a screen reader
        // announces each field by its label.
        QCOMPARE(tag->text(QAccessible::Name), QStringLiteral("Tag:"));
        QCOMPARE(note->text(QAccessible::Name), QStringLiteral("Note:"));
    }

    void table_columns() {
        App app(engine, prompts);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        QVERIFY(app.tree->verticalHeader()->isHidden());
        QVERIFY(!app.tree->horizontalHeader()->isHidden());
        QHeaderView* header = app.tree->horizontalHeader();
        QCOMPARE(header->count(), 3);
        const QStringList ids{"time", "tag", "note"};
        const QStringList headings{"Time", "Tag", "Note"};
        for (int c = 0; c < 3; ++c) {
            // UserRole on the header carries each column's id, which is separate from the heading
            // text shown in DisplayRole.
            QCOMPARE(app.entries->headerData(c, Qt::Horizontal, Qt::UserRole).toString(), ids[c]);
            QCOMPARE(app.entries->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(),
                     headings[c]);
        }
        QCOMPARE(header->sectionSize(0), 80);
        QCOMPARE(header->sectionSize(1), 140);
        // The note column takes what the table has to spare, as the free text.
        QVERIFY(header->sectionSize(2) >= 420);
        // The header's length equals the viewport's width, so the columns fill the table exactly,
        // with no gap and no horizontal overflow.
        QCOMPARE(header->length(), app.tree->viewport()->width());
        app.entries->append({"00:01", 1.0, "tag", "note"});
        for (int c = 0; c < 3; ++c) {
            const QVariant alignment = app.entries->index(0, c).data(Qt::TextAlignmentRole);
            QVERIFY(!alignment.isValid() || (alignment.toInt() & Qt::AlignLeft));
        }
        // The table's own vertical bar is switched off. The separate bar sits at the band's right
        // edge, inside the band's 10 px margin.
        QCOMPARE(app.tree->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(app.tree_scrollbar->isVisible());
        QCOMPARE(app.tree_scrollbar->geometry().right() + 1, band(app, "table_band")->width() - 10);
    }

    void scrollbar_and_table_follow_each_other() {
        App app(engine, prompts);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        // Two hundred rows make the table overflow; processing events lets the view recompute its
        // scroll range before the ranges are compared.
        for (int i = 0; i < 200; ++i)
            app.entries->append({"00:00", 0.0, QString::number(i), {}});
        QCoreApplication::processEvents();
        QScrollBar* inner = app.tree->verticalScrollBar();
        QVERIFY(app.tree_scrollbar->maximum() > 0);
        QCOMPARE(app.tree_scrollbar->maximum(), inner->maximum());
        // Syncing runs both ways: moving the separate bar scrolls the table, and scrolling the
        // table moves the bar.
        app.tree_scrollbar->setValue(50);
        QCOMPARE(inner->value(), 50);
        app.tree->scrollToBottom();
        QCOMPARE(app.tree_scrollbar->value(), inner->maximum());
    }

    void tip_is_grey_and_centred() {
        App app(engine, prompts);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        QCOMPARE(app.tip->text(),
                 QStringLiteral(
                     "Tip: Click Add Timestamp while audio plays to capture the current time."));
        QCOMPARE(app.tip->palette().color(QPalette::WindowText), QColor("#666"));
        const QRect tip = app.tip->geometry();
        QVERIFY(tip.width() < app.width());
        // A tolerance of 1 px allows for rounding when the widths differ by an odd number. The 6
        // px below the tip is the "+6" spacer at the end of the window's layout.
        QVERIFY(qAbs(tip.center().x() - app.centralWidget()->rect().center().x()) <= 1);
        QCOMPARE(app.centralWidget()->height() - tip.bottom() - 1, 6);
    }

    void cannot_be_made_smaller_than_the_minimum() {
        App app(engine, prompts);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        // Qt clamps a resize below the minimum size, so 300 by 200 becomes 760 by 520.
        app.resize(300, 200);
        QCoreApplication::processEvents();
        QCOMPARE(app.size(), QSize(760, 520));
        // The Add Timestamp button stays whole: the note field gives way first.
        QWidget* tag_band = band(app, "tag_band");
        QPushButton* add = tag_band->findChild<QPushButton*>();
        QVERIFY(add->geometry().right() <= tag_band->width() - 10);
        QVERIFY(add->width() >= add->sizeHint().width());
        // Everything still fits at the minimum: nothing forces the window wider.
        QVERIFY(app.centralWidget()->minimumSizeHint().width() <= 760);
        QVERIFY(app.centralWidget()->minimumSizeHint().height() <= 520);
    }

    void only_the_table_band_takes_extra_height() {
        App app(engine, prompts);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        const char* names[] = {"file_band", "transport_band", "tag_band", "table_band",
                               "action_band"};
        QList<QRect> before;
        for (const char* name : names)
            before << band(app, name)->geometry();
        const QRect tip_before = app.tip->geometry();
        // The window starts at 820 by 560, so growing to 900 tall adds 340 px, and all of it must
        // go to the table band.
        app.resize(1200, 900);
        QCoreApplication::processEvents();
        QCOMPARE(app.size(), QSize(1200, 900));
        for (int i = 0; i < 5; ++i) {
            const QRect after = band(app, names[i])->geometry();
            QCOMPARE(after.width(), 1200);
            if (qstrcmp(names[i], "table_band") == 0)
                QCOMPARE(after.height(), before[i].height() + 340);
            else
                QCOMPARE(after.height(), before[i].height());
        }
        QCOMPARE(app.tip->geometry().size(), tip_before.size());
    }

    void engine_that_cannot_open_ends_start_up_with_an_error() {
        FakeAudioEngine broken;
        broken.fail_on = {"open"};
        broken.fail_text = "No available audio device";
        FakePrompts shown;
        // A failed open ends start-up with status 1 and exactly one error box that carries the
        // engine's text, and no App window is left among the top-level widgets.
        QCOMPARE(run_program(broken, shown), 1);
        QCOMPARE(shown.boxes,
                 (QList<FakePrompts::Box>{
                     {"error", "Error", "Failed to open audio:\nNo available audio device"}}));
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<App*>(w));
    }
};

QTEST_MAIN(TestWindow)
#include "test_window.moc"
