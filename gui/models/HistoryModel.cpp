// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/HistoryModel.h"

#include "base/Text.h"
#include "kestrun/core/CaseBlindOrder.h"
#include "kestrun/core/ServerEntry.h"
#include "models/ListRoles.h"

void HistoryModel::Remember(const QByteArray& key, const QByteArray& entry) {
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        if (kestrun::core::beginsWithNoCase(fw::View(entries_[i]), fw::View(key))) {
            beginRemoveRows({}, int(i), int(i));
            entries_.removeAt(i);
            endRemoveRows();
            break;
        }
    }
    beginInsertRows({}, 0, 0);
    entries_.prepend(entry);
    endInsertRows();
    if (entries_.size() > limit_) {
        beginRemoveRows({}, limit_, int(entries_.size()) - 1);
        entries_.resize(limit_);
        endRemoveRows();
    }
}

void HistoryModel::Load(const QByteArray* entries, int count) {
    beginResetModel();
    entries_.clear();
    for (int i = 0; i < count && i < limit_ && !entries[i].isEmpty(); ++i)
        entries_.append(entries[i]);
    endResetModel();
}

int HistoryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const QByteArray& entry = entries_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: // what an editable combo box puts into its field
        return fw::ToWidget(shows_ == Shows::WithoutPassword
                                ? fw::Bytes(kestrun::core::storedForm(fw::View(entry)))
                                : entry);
    case ListRoles::Entry:
        return entry;
    default:
        return {};
    }
}
