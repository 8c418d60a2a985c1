// SPDX-License-Identifier: GPL-3.0-or-later
// The status view: the players and keys of one server, the players' order and the players label.
// It holds only models and values, so that what the window shows of a status is kept in one place
// and the window only hands replies in and puts the label's text and the sort arrow on screen.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

#include "kestrun/core/AdminReplies.h"

#include "models/KeyFilterProxy.h"
#include "models/KeyListModel.h"
#include "models/PlayerListModel.h"
#include "models/RowOrderProxy.h"
#include "models/ServerIdentity.h"

class StatusView {
public:
    // The players start sorted by points, the highest first.
    StatusView();
    StatusView(const StatusView&) = delete;
    StatusView& operator=(const StatusView&) = delete;

    // The models the views show: the keys through their filter, the players through their order.
    KeyListModel& Keys() { return keys_; }
    const KeyListModel& Keys() const { return keys_; }
    KeyFilterProxy& KeyFilter() { return keyFilter_; }
    const KeyFilterProxy& KeyFilter() const { return keyFilter_; }
    PlayerListModel& Players() { return players_; }
    const PlayerListModel& Players() const { return players_; }
    RowOrderProxy& PlayerOrder() { return playerOrder_; }
    const RowOrderProxy& PlayerOrder() const { return playerOrder_; }

    // One status reply of `server`: its players (kept in the active order) and its keys.
    void ShowPlayers(const ServerIdentity& server, kestrun::core::ColourDialect colours,
                     QList<PlayerListModel::Row> rows);
    void ShowKeys(const ServerIdentity& server, kestrun::core::ColourDialect colours,
                  QList<KeyListModel::Pair> keys);
    // The server's console variables in place of its keys; `notice`, when not empty, says why the
    // listing is incomplete.
    void ShowConsoleVariables(const ServerIdentity& server, kestrun::core::ColourDialect colours,
                              QList<KeyListModel::Pair> variables, const QByteArray& notice);
    // One reading of rcon status of `server`: each listed player is matched to its row there (by
    // name; QuakeWorld by user id), a row matched by none says so. Ignored unless the players
    // shown are that server's.
    void ShowDetails(const ServerIdentity& server,
                     const std::vector<kestrun::core::StatusPlayer>& status);

    // The label counts the reply's players against the limit the same reply gave.
    void ShowPlayerCount(qsizetype players, const QByteArray& limit);

    // Another server is named: what was filled from a different one goes. Each says whether it
    // emptied its list, so that the window can drop what belongs with it.
    bool ForgetPlayers(const ServerIdentity& named);
    bool ForgetKeys(const ServerIdentity& named);

    // A click on a column of the players: the first click on "Points" shows the highest first; on
    // "Name" and "Ping", A to Z and the lowest first. A new column starts afresh. Other columns
    // leave the order as it is.
    void SortBy(int column);
    // Back to the start: by points, the highest first.
    void SortHighestPointsFirst();
    // The column the players are sorted by and its direction (1 up, -1 down, 0 unsorted), for
    // the header's arrow.
    int SortColumn() const;
    int SortDirection() const;

    // The comparisons take rows of the players' model, in the active direction. Names sort as
    // they read, "^1Zed" among the Z's; points and pings as the numbers they are.
    int CompareByName(int first, int second) const;
    int CompareByPoints(int first, int second) const;
    int CompareByPing(int first, int second) const;

    QString PlayersLabel() const { return playersLabel_; }
    QByteArray PlayerLimit() const { return maxClients_; }

private:
    int sortName_ = 0;
    int sortPoints_ = 0;
    int sortPing_ = 0;
    KeyListModel keys_;
    KeyFilterProxy keyFilter_;
    PlayerListModel players_;
    RowOrderProxy playerOrder_;
    QByteArray maxClients_;
    QString playersLabel_ = QStringLiteral("Players Infos:");
};
