#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

// Draws a cell of the log table: its text as plain text on one line, elided at
// the right, on the selection colour when its row is selected. The style's own
// item drawing lays every text out again on every repaint, which made up most
// of the cost of an add; this keeps the laid-out texts of the cells drawn last.
class LogCellDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    struct Key {
        QString text;
        int width;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed) {
        return qHashMulti(seed, key.text, key.width);
    }

    const QStaticText& laid_out(const QString& text, int width, const QFont& font) const;

    mutable QHash<Key, QStaticText> cache;
    mutable QFont cache_font;
};
