/*
 * A flat table model over a vector of log entries, with one row per entry and columns for time,
 * tag and note. Rows are only appended one at a time or cleared all at once. Each change is
 * announced to views through the insert or reset signals. The header's UserRole gives each column
 * a fixed id.
 */
#include "log/log_entries.h"

QString LogEntries::column_id(int column) {
    switch (column) {
    case time:
        return QStringLiteral("time");
    case tag:
        return QStringLiteral("tag");
    case note:
        return QStringLiteral("note");
    default:
        return {};
    }
}

void LogEntries::append(LogEntry entry) {
    // The new row's index is the current size, so the insert signal names exactly the row that
    // push_back adds.
    const int row = static_cast<int>(store.size());
    beginInsertRows({}, row, row);
    store.push_back(std::move(entry));
    endInsertRows();
}

void LogEntries::clear() {
    // Clearing an empty log sends no reset, so attached views are not rebuilt for nothing.
    if (store.empty())
        return;
    beginResetModel();
    store.clear();
    endResetModel();
}

int LogEntries::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(store.size());
}

int LogEntries::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : column_count;
}

QVariant LogEntries::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const LogEntry& entry = store[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
    case time:
        return entry.timestamp;
    case tag:
        return entry.tag;
    case note:
        return entry.note;
    default:
        return {};
    }
}

QVariant LogEntries::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::UserRole)
        return column_id(section);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case time:
        return QStringLiteral("Time");
    case tag:
        return QStringLiteral("Tag");
    case note:
        return QStringLiteral("Note");
    default:
        return {};
    }
}
