// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/StatusView.h"

#include <cstdint>

#include "base/Text.h"

namespace {

int Compare(std::int32_t a, std::int32_t b) {
    return (a > b) - (a < b);
}

} // namespace

StatusView::StatusView() {
    keyFilter_.setSourceModel(&keys_);
    playerOrder_.setSourceModel(&players_);
    SortHighestPointsFirst();
}

void StatusView::ShowPlayers(const ServerIdentity& server, kestrun::core::ColourDialect colours,
                             QList<PlayerListModel::Row> rows) {
    players_.Fill(server, colours, std::move(rows)); // kept sorted by the active column
}

void StatusView::ShowKeys(const ServerIdentity& server, kestrun::core::ColourDialect colours,
                          QList<KeyListModel::Pair> keys) {
    keys_.ShowKeys(server, colours, std::move(keys));
}

void StatusView::ShowConsoleVariables(const ServerIdentity& server,
                                      kestrun::core::ColourDialect colours,
                                      QList<KeyListModel::Pair> variables,
                                      const QByteArray& notice) {
    keys_.ShowConsoleVariables(server, colours, std::move(variables), notice);
}

void StatusView::ShowDetails(const ServerIdentity& server,
                             const std::vector<kestrun::core::StatusPlayer>& status) {
    if (players_.Source().isEmpty() || !players_.Source().sameServer(server))
        return;
    QHash<QByteArray, PlayerListModel::Details> byKey;
    for (int row = 0; row < players_.Count(); ++row) {
        const PlayerLine& player = players_.At(row).player;
        const std::optional<std::size_t> match = kestrun::core::matchStatusPlayer(
            status, std::string_view(player.name.constData(), player.name.size()), player.userid,
            players_.Source().type);
        if (match) {
            const kestrun::core::StatusPlayer& found = status[*match];
            byKey.insert(players_.KeyOf(row), {found.id, QByteArray::fromStdString(found.address)});
        }
    }
    players_.SetDetails(server, std::move(byKey));
}

void StatusView::ShowPlayerCount(qsizetype players, const QByteArray& limit) {
    maxClients_ = limit;
    playersLabel_ =
        fw::ToWidget("Players (" + QByteArray::number(players) + "/" + maxClients_ + ") Infos:");
}

bool StatusView::ForgetPlayers(const ServerIdentity& named) {
    if (players_.Source().isEmpty() || players_.Source().sameServer(named))
        return false;
    players_.Clear();
    playersLabel_ = QStringLiteral("Players Infos:");
    return true;
}

bool StatusView::ForgetKeys(const ServerIdentity& named) {
    if (keys_.Source().isEmpty() || keys_.Source().sameServer(named))
        return false;
    keys_.Clear();
    return true;
}

void StatusView::SortBy(int column) {
    switch (column) {
    case PlayerListModel::NameColumn:
        sortName_ = sortName_ > 0 ? -1 : 1;
        sortPoints_ = sortPing_ = 0;
        playerOrder_.SortBy([this](int a, int b) { return CompareByName(a, b); }, column);
        break;
    case PlayerListModel::PointsColumn:
        sortPoints_ = sortPoints_ < 0 ? 1 : -1;
        sortName_ = sortPing_ = 0;
        playerOrder_.SortBy([this](int a, int b) { return CompareByPoints(a, b); }, column);
        break;
    case PlayerListModel::PingColumn:
        sortPing_ = sortPing_ > 0 ? -1 : 1;
        sortName_ = sortPoints_ = 0;
        playerOrder_.SortBy([this](int a, int b) { return CompareByPing(a, b); }, column);
        break;
    default:
        break;
    }
}

void StatusView::SortHighestPointsFirst() {
    sortName_ = 0;
    sortPing_ = 0;
    sortPoints_ = -1;
    playerOrder_.SortBy([this](int a, int b) { return CompareByPoints(a, b); },
                        PlayerListModel::PointsColumn);
}

int StatusView::SortColumn() const {
    if (sortPoints_ != 0)
        return PlayerListModel::PointsColumn;
    if (sortPing_ != 0)
        return PlayerListModel::PingColumn;
    return PlayerListModel::NameColumn;
}

int StatusView::SortDirection() const {
    if (sortPoints_ != 0)
        return sortPoints_;
    if (sortPing_ != 0)
        return sortPing_;
    return sortName_;
}

int StatusView::CompareByName(int first, int second) const {
    return fw::CompareNoCase(players_.At(first).plainName, players_.At(second).plainName) *
           sortName_;
}

int StatusView::CompareByPoints(int first, int second) const {
    return Compare(players_.At(first).player.score, players_.At(second).player.score) * sortPoints_;
}

int StatusView::CompareByPing(int first, int second) const {
    return Compare(players_.At(first).player.ping, players_.At(second).player.ping) * sortPing_;
}
