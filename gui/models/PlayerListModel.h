// SPDX-License-Identifier: GPL-3.0-or-later
// The players list: one row per player line of the server's last status reply, with the name as
// the game draws it (cleaned for its game, colour codes kept), the points and the ping. The model
// knows which server its rows came from, and each row the player line it stands for, which is
// what "Kick!" acts on wherever a sort has put the row. Each row may also show the slot or user id
// and the address rcon status gave for the same server, kept by the row's key across refreshes
// until the next reading.
#pragma once

#include <QHash>
#include <QList>

#include "kestrun/core/ColourCodes.h"
#include "models/PlayerLine.h"
#include "models/RowsInPlace.h"
#include "models/ServerIdentity.h"

class PlayerListModel : public RowsInPlace {
    Q_OBJECT
public:
    enum Column { NameColumn, PointsColumn, PingColumn, IdColumn, AddressColumn, ColumnCount };

    struct Row {
        PlayerLine player;    // the reply's line, name as sent
        QByteArray name;      // as shown: cleaned for the game, colour codes kept
        QByteArray plainName; // as read: without the codes, what sorting by name compares
    };

    using RowsInPlace::RowsInPlace;

    // The rows of one reply of `source`, in reply order.
    void Fill(const ServerIdentity& source, kestrun::core::ColourDialect dialect, QList<Row> rows);
    void Clear();

    // What rcon status said of one player.
    struct Details {
        int id = -1;
        QByteArray address; // as the engine printed it: "10.9.8.7:27960", "bot", ...
    };
    // One reading of rcon status of `source`: the details of each player by his row's key
    // (ListRoles::RowKey). A row of the same server whose key is not there was not in it. Ignored
    // for another server than the rows'.
    void SetDetails(const ServerIdentity& source, QHash<QByteArray, Details> byKey);
    bool HasDetails() const { return detailsRead_; }
    // The details of a row; nothing when none were read or the row was not in rcon status.
    const Details* DetailsOf(int row) const;
    // What the row is known by: QuakeWorld's user id, elsewhere the name as sent.
    QByteArray KeyOf(int row) const;

    const ServerIdentity& Source() const { return source_; }
    int Count() const { return static_cast<int>(rows_.size()); }
    const Row& At(int row) const { return rows_[row]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<Row> rows_;
    ServerIdentity source_;
    kestrun::core::ColourDialect dialect_ = kestrun::core::ColourDialect::None;
    QHash<QByteArray, Details> details_;
    bool detailsRead_ = false;
};
