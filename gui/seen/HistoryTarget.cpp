// SPDX-License-Identifier: GPL-3.0-or-later
#include "seen/HistoryTarget.h"

#include <optional>

#include "kestrun/core/ServerAddress.h"
#include "models/WatchedServersModel.h"

namespace core = kestrun::core;

QByteArray historyTarget(bool serversShown, const QByteArray& chosen, const QByteArray& named,
                         const QList<QByteArray>& watched) {
    if (serversShown)
        return chosen;
    const std::optional<core::ServerAddress> server =
        core::serverFromStoredForm(named.toStdString());
    if (!server)
        return {};
    for (const QByteArray& entry : watched) {
        const std::optional<core::ServerAddress> other =
            core::serverFromStoredForm(entry.toStdString());
        if (other && other->sameServer(*server))
            return entry;
    }
    return named;
}

QString historyServerName(const WatchedServersModel& watched, const QByteArray& entry) {
    const int row = watched.RowOf(entry);
    if (row >= 0)
        return watched.DisplayName(row);
    const std::optional<core::ServerAddress> server =
        core::serverFromStoredForm(entry.toStdString());
    return QString::fromStdString(server ? server->hostPort() : entry.toStdString());
}
