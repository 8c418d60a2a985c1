// SPDX-License-Identifier: GPL-3.0-or-later
// The Servers view's order and filter: sorted by the typed values of the column clicked (numbers
// as numbers, silent servers after answering ones), and showing only the rows that contain the
// filter text in some column and belong to the group chosen.
#pragma once

#include <QSortFilterProxyModel>

#include "models/WatchedServersModel.h"

class WatchedServersFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit WatchedServersFilter(QObject* parent = nullptr) : QSortFilterProxyModel(parent) {
        setSortRole(WatchedServersModel::SortRole);
        setFilterCaseSensitivity(Qt::CaseInsensitive);
        setFilterKeyColumn(-1);
        setDynamicSortFilter(true);
    }

    // A null group shows every group; an empty one, the servers in none.
    void SetGroup(const QString& group) {
        group_ = group;
        invalidateFilter();
    }
    const QString& Group() const { return group_; }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        if (!group_.isNull() &&
            sourceModel()->index(row, 0, parent).data(WatchedServersModel::GroupRole).toString() !=
                group_)
            return false;
        return QSortFilterProxyModel::filterAcceptsRow(row, parent);
    }

private:
    QString group_;
};
