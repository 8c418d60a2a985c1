// SPDX-License-Identifier: GPL-3.0-or-later
// The bans a server listed, as rows: the address or range, the time left where the engine tells
// it, the number its removal names where it needs one.
#pragma once

#include <vector>

#include <QAbstractTableModel>

#include "kestrun/core/AdminReplies.h"

class BanListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Target, TimeLeft, Number, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void Set(std::vector<kestrun::core::Ban> bans);
    const kestrun::core::Ban& At(int row) const { return bans_.at(static_cast<size_t>(row)); }
    int Count() const { return static_cast<int>(bans_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<kestrun::core::Ban> bans_;
};

// "1 d 2 h", "9 min 59 s", "42 s": whole seconds in the largest unit that is not zero and the next.
QString TimeLeftText(double seconds);
