// SPDX-License-Identifier: GPL-3.0-or-later
// The Servers view's rows: one a watched server, with what its last round told (its own name as it
// draws it, map, players and limit, ping, whether it answers and since when not) and when that
// last changed. The rows follow the watch list's order; a sort or filter is the proxies' job, by
// the typed values under SortRole.
#pragma once

#include <optional>

#include <QDateTime>
#include <QList>

#include "kestrun/core/Alerts.h"
#include "models/RowsInPlace.h"
#include "models/WatchedServer.h"
#include "models/WatchedStatus.h"

class WatchedServersModel : public RowsInPlace {
    Q_OBJECT
public:
    enum Column {
        NameColumn,
        AddressColumn,
        GameColumn,
        MapColumn,
        PlayersColumn,
        PingColumn,
        StateColumn,
        ChangedColumn,
        GroupColumn,
        ColumnCount
    };
    // What sorting compares: a number, a time, or a text without colour codes, lower case.
    static constexpr int SortRole = Qt::UserRole + 20;
    // QString: the row's group, for the group filter.
    static constexpr int GroupRole = Qt::UserRole + 21;

    struct Row {
        WatchedServer server;
        std::optional<WatchedStatus> last;       // the last round's outcome; none before the first
        std::optional<WatchedStatus> lastAnswer; // the last answered round, for its name
        QDateTime silentSince;                   // the first unanswered round since the last answer
        QDateTime changed;                       // when state, map or players last changed
        kestrun::core::ServerCondition condition;
    };

    using RowsInPlace::RowsInPlace;

    // The watch list as it is now: rows of servers still watched keep what they know.
    void SetServers(const QList<WatchedServer>& servers);
    // One server's round; returns the alerts it raises among those `switches` allows (none for a
    // server no longer watched).
    std::vector<kestrun::core::Alert> Update(const WatchedStatus& status,
                                             const kestrun::core::AlertSwitches& switches);

    int Count() const { return static_cast<int>(rows_.size()); }
    const Row& At(int row) const { return rows_[row]; }
    int RowOf(const QByteArray& entry) const;
    // How many answered their last round, and how many did not; servers not yet asked are
    // neither.
    int UpCount() const;
    int DownCount() const;
    // The name to show and to notify by: the user's, else the server's own (without colour codes),
    // else its address.
    QString DisplayName(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    static bool OwnName(const Row& row, int column);
    QString Text(const Row& row, int column) const;
    QByteArray Shown(const Row& row, int column) const; // as ListRoles::ShownBytes
    QVariant SortValue(const Row& row, int column) const;

    QList<Row> rows_;
};
