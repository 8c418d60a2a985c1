// SPDX-License-Identifier: GPL-3.0-or-later
#include "seen/SessionListModel.h"

#include <optional>
#include <utility>

#include <QDateTime>

#include "base/Text.h"
#include "kestrun/core/ColourCodes.h"
#include "kestrun/core/ServerAddress.h"
#include "models/ListRoles.h"
#include "seen/SeenText.h"

namespace core = kestrun::core;

namespace {

core::ColourDialect DialectOf(const std::string& server) {
    const std::optional<core::ServerAddress> address = core::serverFromStoredForm(server);
    return address ? core::colourDialectOf(address->type) : core::ColourDialect::None;
}

QString LocalTime(std::int64_t at) {
    return QDateTime::fromSecsSinceEpoch(at).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace

void SessionListModel::SetRows(std::vector<Row> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int SessionListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int SessionListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count;
}

QVariant SessionListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    const core::PlayerSession& session = row.session;
    const int column = index.column();
    const core::ColourDialect dialect =
        column == NameColumn ? DialectOf(session.server) : core::ColourDialect::None;
    auto text = [&]() -> QString {
        switch (column) {
        case NameColumn:
            return fw::ToWidget(fw::Bytes(core::withoutColourCodes(session.name, dialect)));
        case ServerColumn:
            return row.server;
        case FirstColumn:
            return LocalTime(session.firstSeen);
        case LastColumn:
            return LocalTime(session.lastSeen);
        case ForColumn:
            return durationText(session.lastSeen - session.firstSeen);
        default:
            return row.now;
        }
    };
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return text();
    case ListRoles::ShownBytes:
        return column == NameColumn ? fw::Bytes(session.name) : fw::FromWidget(text());
    case ListRoles::ColourDialect:
        return int(dialect);
    case ListRoles::Entry:
        return QByteArray::fromStdString(session.server);
    case SortRole:
        switch (column) {
        case FirstColumn:
            return qint64(session.firstSeen);
        case LastColumn:
            return qint64(session.lastSeen);
        case ForColumn:
            return qint64(session.lastSeen - session.firstSeen);
        default:
            return text().toLower();
        }
    default:
        return {};
    }
}

QVariant SessionListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const titles[Count] = {"Name",      "Server", "First Seen",
                                              "Last Seen", "For",    "Now"};
    return section >= 0 && section < Count ? QString::fromLatin1(titles[section]) : QVariant();
}
