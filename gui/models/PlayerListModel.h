// SPDX-License-Identifier: GPL-3.0-or-later
// The players list: one row per player line of the server's last status reply, with the name as
// the game draws it (cleaned for its game, colour codes kept), the points and the ping. The model
// knows which server its rows came from, and each row the player line it stands for, which is
// what "Kick!" acts on wherever a sort has put the row.
#pragma once

#include <QList>

#include "kestrun/core/ColourCodes.h"
#include "models/PlayerLine.h"
#include "models/RowsInPlace.h"
#include "models/ServerIdentity.h"

class PlayerListModel : public RowsInPlace {
    Q_OBJECT
public:
    enum Column { NameColumn, PointsColumn, PingColumn, ColumnCount };

    struct Row {
        PlayerLine player;    // the reply's line, name as sent
        QByteArray name;      // as shown: cleaned for the game, colour codes kept
        QByteArray plainName; // as read: without the codes, what sorting by name compares
    };

    using RowsInPlace::RowsInPlace;

    // The rows of one reply of `source`, in reply order.
    void Fill(const ServerIdentity& source, kestrun::core::ColourDialect dialect, QList<Row> rows);
    void Clear();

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
};
