// A table model whose rows are replaced in place: only the rows whose texts changed are reported
// changed, and only the difference in their number is inserted or removed at the end. A view
// keeps its scroll position, selection and column widths across a refresh, and draws again only
// the rows that now read otherwise.
#pragma once

#include <algorithm>
#include <functional>

#include <QAbstractTableModel>

class RowsInPlace : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

protected:
    // `differs(row)` tells, before the swap, whether a row that stays will read otherwise; `swap`
    // puts the new rows in place of the old ones, `newCount` of them.
    void ReplaceRows(int oldCount, int newCount, const std::function<bool(int)>& differs,
                     const std::function<void()>& swap) {
        const int kept = std::min(oldCount, newCount);
        QList<std::pair<int, int>> changed; // runs of rows, first and last
        for (int row = 0; row < kept; ++row) {
            if (!differs(row))
                continue;
            if (!changed.isEmpty() && changed.back().second == row - 1)
                changed.back().second = row;
            else
                changed.append({row, row});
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
        for (const auto& [first, last] : changed)
            emit dataChanged(index(first, 0), index(last, columnCount() - 1));
    }
};
