// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/WatchedServersModel.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "base/Text.h"
#include "kestrun/core/ColourCodes.h"
#include "kestrun/core/HostPort.h"
#include "kestrun/core/PlayerNames.h"
#include "kestrun/core/QueryFailure.h"
#include "kestrun/core/ServerEntry.h"
#include "kestrun/core/ServerList.h"
#include "models/ListRoles.h"

namespace core = kestrun::core;

namespace {

// The server's own name as its game draws it (QuakeWorld's characters through its table), and
// read without codes.
QByteArray ShownName(const WatchedStatus& status) {
    const core::ServerSummary& summary = status.summary;
    if (core::usesQuakeCharacterTable(summary.type))
        return fw::Bytes(core::quakeWorldText(summary.name));
    return fw::Bytes(summary.name);
}

QByteArray PlainName(const WatchedStatus& status) {
    const core::ServerSummary& summary = status.summary;
    if (core::usesQuakeCharacterTable(summary.type))
        return fw::Bytes(core::quakeWorldText(summary.name));
    return fw::Bytes(core::withoutColourCodes(summary.name, core::colourDialectOf(summary.type)));
}

bool Answered(const WatchedServersModel::Row& row) {
    return row.last && row.last->Answered();
}

// What a change of which the view's "Changed" column tells is made of.
bool SameSight(const WatchedStatus& was, const WatchedStatus& is) {
    if (was.Answered() != is.Answered())
        return false;
    if (!is.Answered())
        return was.state == is.state;
    return was.summary.map == is.summary.map && was.summary.players == is.summary.players &&
           was.summary.maxPlayers == is.summary.maxPlayers && was.summary.bots == is.summary.bots;
}

// The humans and the limit, "2/8", and the bots after them where the reply tells some,
// "2/8 (6 bots)": the count first is the one that sorts the column and that full and empty
// are about.
QString PlayersCell(const core::ServerSummary& summary) {
    const int humans = core::humansOf(summary);
    QString cell = summary.maxPlayers > 0
                       ? QStringLiteral("%1/%2").arg(humans).arg(summary.maxPlayers)
                       : QString::number(humans);
    const int bots = summary.bots.value_or(0);
    if (bots == 1)
        cell += QStringLiteral(" (1 bot)");
    else if (bots > 1)
        cell += QStringLiteral(" (%1 bots)").arg(bots);
    return cell;
}

// The sentence both programs say, begun in lower case as the column's other states are.
QString Cell(const std::string& sentence) {
    QString cell = fw::ToWidget(fw::Bytes(sentence));
    if (!cell.isEmpty())
        cell[0] = cell[0].toLower();
    return cell;
}

// A stored entry of a game this program does not know (a newer one's, or typed by hand) stays
// in the list as the file has it.
QString NotAsked(const QByteArray& entry, const std::string& why) {
    const std::string type = core::scanServerEntry(fw::View(entry)).type;
    if (!core::typeNamed(type))
        return QStringLiteral("not a known type: %1").arg(fw::ToWidget(fw::Bytes(type)));
    return fw::ToWidget(fw::Bytes(why));
}

QString Clock(const QDateTime& time) {
    return time.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

void WatchedServersModel::SetServers(const QList<WatchedServer>& servers) {
    QList<Row> rows;
    for (const WatchedServer& server : servers) {
        const int known = RowOf(server.entry);
        Row row = known >= 0 ? rows_[known] : Row{};
        row.server = server;
        rows.append(std::move(row));
    }
    // Rows may have moved: what a row shows is compared cell by cell with what stood there.
    auto differs = [&](int row, int column) {
        return Text(rows_[row], column) != Text(rows[row], column) ||
               Shown(rows_[row], column) != Shown(rows[row], column);
    };
    ReplaceRows(Count(), static_cast<int>(rows.size()), differs, [&] { rows_ = std::move(rows); });
}

std::vector<core::Alert> WatchedServersModel::Update(const WatchedStatus& status,
                                                     const core::AlertSwitches& switches) {
    const int at = RowOf(status.entry);
    if (at < 0)
        return {};
    Row& row = rows_[at];
    QList<QByteArray> before;
    for (int column = 0; column < ColumnCount; ++column)
        before.append(Shown(row, column));

    if (!row.last || !SameSight(*row.last, status))
        row.changed = status.at;
    if (status.Answered())
        row.silentSince = {};
    else if (Answered(row) || !row.silentSince.isValid())
        row.silentSince = status.at;
    row.last = status;
    if (status.Answered())
        row.lastAnswer = status;

    const core::RoundOutcome outcome = core::afterRound(
        row.condition,
        {status.Answered(), status.summary.players, status.summary.maxPlayers, status.summary.bots},
        switches);
    row.condition = outcome.condition;

    for (int column = 0; column < ColumnCount; ++column) {
        if (before[column] != Shown(row, column))
            emit dataChanged(index(at, column), index(at, column));
    }
    return outcome.alerts;
}

int WatchedServersModel::RowOf(const QByteArray& entry) const {
    for (int row = 0; row < Count(); ++row) {
        if (rows_[row].server.entry == entry)
            return row;
    }
    return -1;
}

int WatchedServersModel::UpCount() const {
    return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), Answered));
}

int WatchedServersModel::DownCount() const {
    return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const Row& row) {
        return row.last && !row.last->Answered();
    }));
}

QString WatchedServersModel::DisplayName(int row) const {
    const Row& at = rows_[row];
    if (!at.server.name.isEmpty())
        return at.server.name;
    if (at.lastAnswer && !at.lastAnswer->summary.name.empty())
        return fw::ToWidget(PlainName(*at.lastAnswer));
    return Text(at, AddressColumn);
}

QString WatchedServersModel::Text(const Row& row, int column) const {
    const core::ServerAddressResult parsed = core::parseServerAddress(fw::View(row.server.entry));
    const bool answered = Answered(row);
    const core::ServerSummary* summary = answered ? &row.last->summary : nullptr;
    switch (column) {
    case NameColumn:
        if (!row.server.name.isEmpty())
            return row.server.name;
        // A server that stops answering keeps the name it last gave.
        return row.lastAnswer ? fw::ToWidget(PlainName(*row.lastAnswer)) : QString();
    case AddressColumn:
        if (!parsed.ok)
            return fw::ToWidget(row.server.entry);
        return fw::ToWidget(fw::Bytes(parsed.server.hostPort()));
    case GameColumn: {
        core::GameType type = summary != nullptr ? summary->type : core::GameType::Unknown;
        if (type == core::GameType::Unknown && parsed.ok)
            type = parsed.server.type;
        return type == core::GameType::Unknown ? QString()
                                               : fw::ToWidget(fw::Bytes(core::displayName(type)));
    }
    case MapColumn:
        return summary != nullptr ? fw::ToWidget(fw::Bytes(summary->map)) : QString();
    case PlayersColumn:
        if (summary == nullptr)
            return {};
        return PlayersCell(*summary);
    case PingColumn:
        return answered ? QString::number(row.last->pingMs) : QString();
    case StateColumn:
        if (!parsed.ok) // the watcher leaves it out: it is never asked
            return NotAsked(row.server.entry, parsed.error);
        if (!row.last)
            return QStringLiteral("asking");
        switch (row.last->state) {
        case kestrun::StatusSweep::answered:
            return QStringLiteral("up");
        case kestrun::StatusSweep::refused:
            return QStringLiteral("refused");
        case kestrun::StatusSweep::bad_address:
            return Cell(core::whyNotAsked(fw::View(row.last->address), parsed.server.port,
                                          row.last->error != 0 ? row.last->error : ENXIO, 0));
        case kestrun::StatusSweep::send_failed:
            return QStringLiteral("cannot send: %1")
                .arg(QString::fromLocal8Bit(std::strerror(row.last->error)));
        default:
            // "Since" only of a server seen up: one that never answered has no "since".
            if (!row.lastAnswer)
                return QStringLiteral("not answering");
            return QStringLiteral("no reply since %1").arg(Clock(row.silentSince));
        }
    case ChangedColumn:
        return row.changed.isValid() ? Clock(row.changed) : QString();
    case GroupColumn:
        return row.server.group;
    default:
        return {};
    }
}

// The server's own name, codes and all, unless the user named it.
bool WatchedServersModel::OwnName(const Row& row, int column) {
    return column == NameColumn && row.server.name.isEmpty() && row.lastAnswer;
}

QByteArray WatchedServersModel::Shown(const Row& row, int column) const {
    return OwnName(row, column) ? ShownName(*row.lastAnswer) : fw::FromWidget(Text(row, column));
}

QVariant WatchedServersModel::SortValue(const Row& row, int column) const {
    const bool answered = Answered(row);
    switch (column) {
    case PlayersColumn:
        return answered ? core::humansOf(row.last->summary) : -1;
    case PingColumn:
        // Silent servers after every answering one.
        return answered ? qint64(row.last->pingMs) : std::numeric_limits<qint64>::max();
    case StateColumn:
        return answered ? 0 : (row.last ? 1 : 2);
    case ChangedColumn:
        return row.changed;
    default:
        return Text(row, column).toLower();
    }
}

int WatchedServersModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count();
}

int WatchedServersModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant WatchedServersModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Count())
        return {};
    const Row& row = rows_[index.row()];
    const bool ownName = OwnName(row, index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return Text(row, index.column());
    case ListRoles::ShownBytes:
        return Shown(row, index.column());
    case ListRoles::ColourDialect:
        return ownName ? int(core::colourDialectOf(row.lastAnswer->summary.type))
                       : int(core::ColourDialect::None);
    case SortRole:
        return SortValue(row, index.column());
    case GroupRole:
        return row.server.group;
    case ListRoles::Entry:
    case ListRoles::RowKey:
        return row.server.entry;
    case Qt::TextAlignmentRole:
        return index.column() == PlayersColumn || index.column() == PingColumn
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant WatchedServersModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const titles[ColumnCount] = {
        "Name", "Address", "Game", "Map", "Players", "Ping (ms)", "State", "Changed", "Group"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section])
                                                 : QVariant();
}
