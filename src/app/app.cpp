#include "app/app.h"

#include "log/log_entries.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

namespace {

// A band: a full-width strip whose padding is its layout's margins. Spacing is
// zero so that only the gaps placed explicitly show.
QHBoxLayout* add_band(QVBoxLayout* window_layout, const char* name, QMargins padding,
                      int gap_above) {
    auto* band = new QWidget;
    band->setObjectName(QString::fromLatin1(name));
    band->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(band);
    layout->setContentsMargins(padding);
    layout->setSpacing(0);
    if (gap_above > 0)
        window_layout->addSpacing(gap_above);
    window_layout->addWidget(band);
    return layout;
}

QPushButton* add_button(QHBoxLayout* layout, const QString& text, int space_before = 0,
                        int space_after = 0) {
    auto* button = new QPushButton(text);
    if (space_before > 0)
        layout->addSpacing(space_before);
    layout->addWidget(button);
    if (space_after > 0)
        layout->addSpacing(space_after);
    return button;
}

// A text field sized in characters, the digit zero standing for the average
// character. It may shrink to `min_chars` when the window is too narrow for
// the whole band, so that what follows it stays in view.
class CharsLineEdit final : public QLineEdit {
public:
    CharsLineEdit(int chars_, int min_chars_) : chars(chars_), min_chars(min_chars_) {
        setSizePolicy(chars == min_chars ? QSizePolicy::Fixed : QSizePolicy::Maximum,
                      QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {width_for(chars), QLineEdit::sizeHint().height()}; }
    QSize minimumSizeHint() const override {
        return {width_for(min_chars), QLineEdit::minimumSizeHint().height()};
    }

private:
    int width_for(int n) const {
        const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
        const QMargins text = textMargins();
        constexpr int inner_margin = 2; // QLineEdit's own horizontal text margin
        return fontMetrics().horizontalAdvance(QLatin1Char('0')) * n + text.left() + text.right() +
               2 * (frame + inner_margin);
    }
    int chars;
    int min_chars;
};

QLineEdit* add_field(QHBoxLayout* layout, const QString& label_text, int chars, int min_chars) {
    auto* label = new QLabel(label_text);
    auto* edit = new CharsLineEdit(chars, min_chars);
    // The label names the field for screen readers.
    label->setBuddy(edit);
    layout->addWidget(label);
    layout->addSpacing(4);
    layout->addWidget(edit);
    layout->addSpacing(10);
    return edit;
}

} // namespace

App::App(AudioEngine& engine_, Prompts& prompts_) : engine(engine_), prompts(prompts_) {
    setWindowTitle(QStringLiteral("Corvane — Tk"));
    resize(820, 560);
    setMinimumSize(760, 520);
    _build_ui();
    _tick();
}

void App::_build_ui() {
    auto* central = new QWidget;
    auto* window_layout = new QVBoxLayout(central);
    window_layout->setContentsMargins(0, 0, 0, 0);
    window_layout->setSpacing(0);
    setCentralWidget(central);

    QHBoxLayout* file_band = add_band(window_layout, "file_band", {10, 10, 10, 10}, 0);
    file_label = new QLabel(QStringLiteral("No file loaded"));
    // A long file name is clipped rather than widening the window.
    file_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    file_band->addWidget(file_label, 1);
    QPushButton* load_button = add_button(file_band, QStringLiteral("Load Audio"));

    QHBoxLayout* transport = add_band(window_layout, "transport_band", {10, 0, 10, 0}, 5);
    QPushButton* play_button = add_button(transport, QStringLiteral("Play"));
    QPushButton* pause_button = add_button(transport, QStringLiteral("Pause"), 5, 5);
    QPushButton* resume_button = add_button(transport, QStringLiteral("Resume"));
    QPushButton* stop_button = add_button(transport, QStringLiteral("Stop"), 5, 5);
    transport->addSpacing(20);
    transport->addWidget(new QLabel(QStringLiteral("Position:")));
    transport->addSpacing(5);
    auto* time_label = new QLabel;
    time_label->setObjectName(QStringLiteral("time_label"));
    time_var.set(QStringLiteral("00:00"));
    time_var.bind(time_label);
    transport->addWidget(time_label);
    transport->addStretch(1);

    QHBoxLayout* tag_band = add_band(window_layout, "tag_band", {10, 10, 10, 10}, 5);
    tag_entry = add_field(tag_band, QStringLiteral("Tag:"), 20, 20);
    note_entry = add_field(tag_band, QStringLiteral("Note:"), 50, 25);
    QPushButton* add_button_ = add_button(tag_band, QStringLiteral("Add Timestamp"));
    tag_band->addStretch(1);

    auto* table_band = new QWidget;
    table_band->setObjectName(QStringLiteral("table_band"));
    auto* table_layout = new QHBoxLayout(table_band);
    table_layout->setContentsMargins(10, 10, 10, 10);
    table_layout->setSpacing(0);
    window_layout->addWidget(table_band, 1);
    // A table view, not a tree view: a tree view lays out every row again on
    // each insertion, so an add would slow down as the log grows.
    tree = new QTableView;
    tree->verticalHeader()->hide();
    // One fixed row height, that of a line of item text, so no row is measured.
    QStyleOptionViewItem line;
    line.initFrom(tree);
    line.features = QStyleOptionViewItem::HasDisplay;
    line.text = QStringLiteral("0");
    const int row_height =
        tree->style()->sizeFromContents(QStyle::CT_ItemViewItem, &line, QSize(), tree).height();
    tree->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tree->verticalHeader()->setMinimumSectionSize(row_height);
    tree->verticalHeader()->setDefaultSectionSize(row_height);
    tree->setShowGrid(false);
    tree->setWordWrap(false);
    tree->setTabKeyNavigation(false);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree->horizontalHeader()->setSectionsMovable(false);
    tree->horizontalHeader()->setHighlightSections(false);
    tree->horizontalHeader()->setStretchLastSection(true);
    tree->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The scrollbar stands beside the table for the band's full height, as
    // its own widget; it and the table's hidden one follow each other.
    tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tree_scrollbar = new QScrollBar(Qt::Vertical);
    QScrollBar* inner = tree->verticalScrollBar();
    // The view sets its page step just before its range, so both follow here.
    connect(inner, &QScrollBar::rangeChanged, tree_scrollbar, [this, inner](int min, int max) {
        // An empty table has no page yet; a page of one keeps the slider full length.
        tree_scrollbar->setPageStep(qMax(1, inner->pageStep()));
        tree_scrollbar->setSingleStep(inner->singleStep());
        tree_scrollbar->setRange(min, max);
    });
    tree_scrollbar->setRange(inner->minimum(), inner->maximum());
    connect(inner, &QScrollBar::valueChanged, tree_scrollbar, &QScrollBar::setValue);
    connect(tree_scrollbar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    table_layout->addWidget(tree, 1);
    table_layout->addWidget(tree_scrollbar);

    QHBoxLayout* actions = add_band(window_layout, "action_band", {10, 10, 10, 10}, 0);
    QPushButton* csv_button = add_button(actions, QStringLiteral("Export CSV"));
    QPushButton* txt_button = add_button(actions, QStringLiteral("Export TXT"), 5, 5);
    QPushButton* clear_button = add_button(actions, QStringLiteral("Clear Log"), 5, 5);
    actions->addStretch(1);

    tip = new QLabel(
        QStringLiteral("Tip: Click Add Timestamp while audio plays to capture the current time."));
    tip->setObjectName(QStringLiteral("tip"));
    // A palette rather than a style sheet: a style sheet brings in a style of
    // its own, which costs start-up time for one colour.
    QPalette tip_palette = tip->palette();
    tip_palette.setColor(QPalette::WindowText, QColor(0x66, 0x66, 0x66));
    tip->setPalette(tip_palette);
    window_layout->addWidget(tip, 0, Qt::AlignHCenter);
    window_layout->addSpacing(6);

    entries = new LogEntries(this);
    tree->setModel(entries);
    QHeaderView* header = tree->horizontalHeader();
    header->resizeSection(LogEntries::time, 80);
    header->resizeSection(LogEntries::tag, 140);
    header->resizeSection(LogEntries::note, 420);

    connect(load_button, &QPushButton::clicked, this, &App::load_audio);
    connect(play_button, &QPushButton::clicked, this, &App::play);
    connect(pause_button, &QPushButton::clicked, this, &App::pause);
    connect(resume_button, &QPushButton::clicked, this, &App::resume);
    connect(stop_button, &QPushButton::clicked, this, &App::stop);
    connect(add_button_, &QPushButton::clicked, this, &App::add_timestamp);
    connect(csv_button, &QPushButton::clicked, this, &App::export_csv);
    connect(txt_button, &QPushButton::clicked, this, &App::export_txt);
    connect(clear_button, &QPushButton::clicked, this, &App::clear_log);
}
