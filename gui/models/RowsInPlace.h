// SPDX-License-Identifier: GPL-3.0-or-later
// A table model whose rows are replaced in place: only the cells whose texts changed are reported
// changed, column by column, and only the difference in the number of rows is inserted or removed
// at the end. A view keeps its scroll position, selection and column widths across a refresh and
// draws again only the cells that now read otherwise; a proxy sorted by one column sorts again
// only when that column changed. Since a row's place may then hold another entry, the model says
// when it replaces its rows, so that a view's selection can follow its entry (ListRoles::RowKey).
#pragma once

#include <algorithm>
#include <functional>

#include <QAbstractTableModel>

class RowsInPlace : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

signals:
    // Around a replacement: before any row changes, and after the last change is reported.
    void RowsReplacing();
    void RowsReplaced();

protected:
    // `differs(row, column)` tells, before the swap, whether a cell of a row that stays will read
    // otherwise; `swap` puts the new rows in place of the old ones, `newCount` of them.
    void ReplaceRows(int oldCount, int newCount, const std::function<bool(int, int)>& differs,
                     const std::function<void()>& swap) {
        emit RowsReplacing();
        const int kept = std::min(oldCount, newCount);
        struct Run {
            int column, first, last;
        };
        QList<Run> changed;
        for (int column = 0; column < columnCount(); ++column) {
            for (int row = 0; row < kept; ++row) {
                if (!differs(row, column))
                    continue;
                if (!changed.isEmpty() && changed.back().column == column &&
                    changed.back().last == row - 1)
                    changed.back().last = row;
                else
                    changed.append({column, row, row});
            }
        }
        if (newCount > oldCount)
            beginInsertRows({}, oldCount, newCount - 1);
        else if (newCount < oldCount)
            beginRemoveRows({}, newCount, oldCount - 1);
        swap();
        if (newCount > oldCount)
            endInsertRows();
        else if (newCount < oldCount)
            endRemoveRows();
        for (const Run& run : changed)
            emit dataChanged(index(run.first, run.column), index(run.last, run.column));
        emit RowsReplaced();
    }
};
