// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/PlayerListModel.h"

#include "base/Text.h"
#include "models/ListRoles.h"

void PlayerListModel::Fill(const ServerIdentity& source, kestrun::core::ColourDialect dialect,
                           QList<Row> rows) {
    source_ = source;
    const bool recoloured = dialect != dialect_;
    auto differs = [&](int row, int column) {
        const PlayerLine& was = rows_[row].player;
        const PlayerLine& is = rows[row].player;
        switch (column) {
        case NameColumn:
            return recoloured || rows_[row].name != rows[row].name;
        case PointsColumn:
            return was.score != is.score;
        case PingColumn:
            return was.ping != is.ping;
        default:
            return rows_[row].player.name != rows[row].player.name ||
                   was.userid != is.userid; // another player: other details
        }
    };
    ReplaceRows(Count(), static_cast<int>(rows.size()), differs, [&] {
        rows_ = std::move(rows);
        dialect_ = dialect;
    });
}

void PlayerListModel::Clear() {
    source_ = {};
    ReplaceRows(Count(), 0, {}, [&] {
        rows_.clear();
        details_.clear();
        detailsRead_ = false;
    });
}

void PlayerListModel::SetDetails(const ServerIdentity& source, QHash<QByteArray, Details> byKey) {
    if (source_.isEmpty() || !source_.sameServer(source))
        return;
    details_ = std::move(byKey);
    detailsRead_ = true;
    if (Count() > 0)
        emit dataChanged(index(0, IdColumn), index(Count() - 1, AddressColumn));
}

QByteArray PlayerListModel::KeyOf(int row) const {
    return kestrun::core::namesPlayersByUserid(source_.type)
               ? QByteArray::number(rows_[row].player.userid)
               : rows_[row].player.name;
}

const PlayerListModel::Details* PlayerListModel::DetailsOf(int row) const {
    if (!detailsRead_)
        return nullptr;
    auto found = details_.constFind(KeyOf(row));
    return found == details_.constEnd() ? nullptr : &*found;
}

int PlayerListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count();
}

int PlayerListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PlayerListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Count())
        return {};
    const Row& row = rows_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case NameColumn:
            return fw::ToWidget(row.plainName);
        case PointsColumn:
            return QString::number(row.player.score);
        case PingColumn:
            return QString::number(row.player.ping);
        case IdColumn:
        case AddressColumn: {
            if (!detailsRead_)
                return {};
            const Details* details = DetailsOf(index.row());
            if (!details)
                return QStringLiteral("not in rcon status");
            return index.column() == IdColumn ? QString::number(details->id)
                                              : fw::ToWidget(details->address);
        }
        default:
            return {};
        }
    case ListRoles::ShownBytes:
        return index.column() == NameColumn
                   ? row.name
                   : fw::FromWidget(data(index, Qt::DisplayRole).toString());
    case ListRoles::ColourDialect:
        return index.column() == NameColumn ? int(dialect_)
                                            : int(kestrun::core::ColourDialect::None);
    case ListRoles::RowKey:
        // A QuakeWorld player is his user id (names can repeat); elsewhere the name he was sent
        // by, which is what the server knows him by.
        return KeyOf(index.row());
    case Qt::TextAlignmentRole:
        return index.column() == NameColumn || index.column() == AddressColumn
                   ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                   : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant PlayerListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return QStringLiteral("Name");
    case PointsColumn:
        return QStringLiteral("Points");
    case PingColumn:
        return QStringLiteral("Ping");
    case IdColumn:
        return QStringLiteral("Id");
    case AddressColumn:
        return QStringLiteral("Address");
    default:
        return {};
    }
}
