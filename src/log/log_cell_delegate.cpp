/*
 * Paints each log cell by hand and keeps each cell's laid-out text, keyed by text and width, for
 * one font at a time. paint draws the selection fill, then the one-line text centred vertically,
 * then the style's focus frame. laid_out flattens, elides and prepares the text, and it is the
 * only place that fills the cache.
 */
#include "log/log_cell_delegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace {

// Enough for every cell on a tall screen several times over.
constexpr qsizetype cache_limit = 1024;

// Disabled takes precedence over everything else; otherwise the window's active state picks the
// Active or Inactive group.
QPalette::ColorGroup color_group(const QStyleOptionViewItem& option) {
    if (!(option.state & QStyle::State_Enabled))
        return QPalette::Disabled;
    return (option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
}

} // namespace

void LogCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const QPalette::ColorGroup group = color_group(option);
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    if (selected)
        painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
    // The style's own margin beside item text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect area = option.rect.adjusted(margin, 0, -margin, 0);
    const QString text = index.data(Qt::DisplayRole).toString();
    // Empty text, or a cell too narrow for both margins, draws no text, though the fill and the
    // focus frame are still drawn.
    if (!text.isEmpty() && area.width() > 0) {
        painter->setFont(option.font);
        painter->setPen(
            option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        const int top = area.top() + (area.height() - option.fontMetrics.height()) / 2;
        painter->drawStaticText(area.left(), top, laid_out(text, area.width(), option.font));
    }
    painter->restore();
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        focus.backgroundColor =
            option.palette.color(group, selected ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
}

const QStaticText& LogCellDelegate::laid_out(const QString& text, int width,
                                             const QFont& font) const {
    // Each QStaticText was prepared for the old font, so a new font invalidates every cached
    // layout.
    if (font != cache_font) {
        cache.clear();
        cache_font = font;
    }
    Key key{text, width};
    const auto found = cache.constFind(key);
    if (found != cache.cend())
        return *found;
    // At the limit the whole cache is dropped instead of evicting single entries; the cells now
    // being drawn refill it.
    if (cache.size() >= cache_limit)
        cache.clear();
    // One line: a line break in a text shows as a space.
    QString line = text;
    for (QChar& c : line)
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    QStaticText shown(QFontMetrics(font).elidedText(line, Qt::ElideRight, width));
    shown.setTextFormat(Qt::PlainText);
    shown.prepare(QTransform(), font);
    // The reference points into the hash and is valid only until the next insert or clear, so
    // paint uses it at once.
    return *cache.insert(std::move(key), std::move(shown));
}
