// SPDX-License-Identifier: GPL-3.0-or-later
// Narrows the key list to the keys or console variables whose name or value holds the filter text,
// case ignored, as they read (without colour codes). A note about the list always stays.
#pragma once

#include <QSortFilterProxyModel>

#include "models/ListRoles.h"

class KeyFilterProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit KeyFilterProxy(QObject* parent = nullptr) : QSortFilterProxyModel(parent) {
        setFilterCaseSensitivity(Qt::CaseInsensitive);
        setFilterKeyColumn(-1); // key or value
        setDynamicSortFilter(true);
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        if (sourceModel()->index(row, 0, parent).data(ListRoles::Notice).toBool())
            return true;
        return QSortFilterProxyModel::filterAcceptsRow(row, parent);
    }
};
