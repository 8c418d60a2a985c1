// SPDX-License-Identifier: GPL-3.0-or-later
// Sorts a list by a comparison of its source rows: negative when the first goes first. The
// comparison reads the model's typed values (numbers, names without codes), never shown text; a
// sort keeps rows that compare equal in their source order, and the order holds while the rows
// change.
#pragma once

#include <functional>

#include <QSortFilterProxyModel>

class RowOrderProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit RowOrderProxy(QObject* parent = nullptr) : QSortFilterProxyModel(parent) {
        setDynamicSortFilter(true);
    }

    // Orders the rows by `compare` from now on, and again whenever the source's `column`, whose
    // values it compares, changes.
    void SortBy(std::function<int(int, int)> compare, int column) {
        compare_ = std::move(compare);
        invalidate();
        sort(column, Qt::AscendingOrder);
    }

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
        return compare_ ? compare_(left.row(), right.row()) < 0 : left.row() < right.row();
    }

private:
    std::function<int(int, int)> compare_;
};
