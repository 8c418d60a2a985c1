// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/SelectionFollowsRow.h"

#include <memory>

#include <QAbstractItemView>
#include <QItemSelectionModel>

#include "models/ListRoles.h"
#include "models/RowsInPlace.h"

namespace {

struct Followed {
    QByteArray key; // of the current row; empty: nothing to follow
    bool selected = false;
};

QModelIndex RowWithKey(const QAbstractItemModel* shown, const QByteArray& key) {
    for (int row = 0; row < shown->rowCount(); ++row) {
        const QModelIndex at = shown->index(row, 0);
        if (at.data(ListRoles::RowKey).toByteArray() == key)
            return at;
    }
    return {};
}

} // namespace

void SelectionFollowsRow(QAbstractItemView* view, RowsInPlace* model) {
    auto followed = std::make_shared<Followed>();
    QObject::connect(model, &RowsInPlace::RowsReplacing, view, [view, followed] {
        const QModelIndex current = view->currentIndex();
        followed->key = current.data(ListRoles::RowKey).toByteArray();
        followed->selected =
            current.isValid() && view->selectionModel()->isRowSelected(current.row(), {});
    });
    QObject::connect(model, &RowsInPlace::RowsReplaced, view, [view, followed] {
        if (followed->key.isEmpty() || view->model() == nullptr)
            return;
        QItemSelectionModel* selection = view->selectionModel();
        const QModelIndex now = RowWithKey(view->model(), followed->key);
        if (!now.isValid()) {
            selection->clear(); // neither selected nor current: the keyboard starts afresh
        } else if (followed->selected) {
            selection->setCurrentIndex(now, QItemSelectionModel::ClearAndSelect |
                                                QItemSelectionModel::Rows);
        } else {
            selection->setCurrentIndex(now, QItemSelectionModel::NoUpdate);
            selection->clearSelection();
        }
        followed->key.clear();
    });
}
