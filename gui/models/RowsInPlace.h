// A table model whose rows are replaced in place: rows that stay are changed, only the difference
// is inserted or removed at the end. A view keeps its scroll position, selection and column widths
// across a refresh, and redraws only what it shows.
#pragma once

#include <functional>

#include <QAbstractTableModel>

class RowsInPlace : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

protected:
    // `swap` puts the new rows in place of the old ones; `newCount` is how many there are then.
    void ReplaceRows(int oldCount, int newCount, const std::function<void()>& swap) {
        if (newCount > oldCount)
            beginInsertRows({}, oldCount, newCount - 1);
        else if (newCount < oldCount)
            beginRemoveRows({}, newCount, oldCount - 1);
        swap();
        if (newCount > oldCount)
            endInsertRows();
        else if (newCount < oldCount)
            endRemoveRows();
        int changed = std::min(oldCount, newCount);
        if (changed > 0)
            emit dataChanged(index(0, 0), index(changed - 1, columnCount() - 1));
    }
};
