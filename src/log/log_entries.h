#pragma once

#include "log/log_entry.h"

#include <QAbstractTableModel>

#include <deque>

// The log: the one store of entries, shown by the table through this model.
// A deque appends in O(1) without ever moving what is stored, so a long log
// never pays for a reallocation.
class LogEntries final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { time, tag, note, column_count };

    using QAbstractTableModel::QAbstractTableModel;

    // Column identifier ("time", "tag", "note").
    static QString column_id(int column);

    void append(LogEntry entry);
    void clear();

    bool empty() const { return store.empty(); }
    std::size_t size() const { return store.size(); }
    const LogEntry& operator[](std::size_t i) const { return store[i]; }
    auto begin() const { return store.begin(); }
    auto end() const { return store.end(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::deque<LogEntry> store;
};
