// SPDX-License-Identifier: GPL-3.0-or-later
#include "seen/SeenText.h"

#include <set>
#include <string>

namespace {

QString Counted(std::size_t count, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

} // namespace

QString durationText(std::int64_t seconds) {
    const std::int64_t minutes = seconds / 60;
    if (minutes < 1)
        return QStringLiteral("under 1 min");
    const std::int64_t hours = minutes / 60;
    if (hours == 0)
        return QStringLiteral("%1 min").arg(minutes);
    if (minutes % 60 == 0)
        return QStringLiteral("%1 h").arg(hours);
    return QStringLiteral("%1 h %2 min").arg(hours).arg(minutes % 60);
}

QString sessionsLine(const std::vector<kestrun::core::PlayerSession>& sessions) {
    if (sessions.empty())
        return QStringLiteral("No player of that name was seen.");
    std::set<std::string> names;
    std::set<std::string> servers;
    for (const kestrun::core::PlayerSession& session : sessions) {
        names.insert(session.name);
        servers.insert(session.server);
    }
    return QStringLiteral("%1 of %2 on %3.")
        .arg(Counted(sessions.size(), "session", "sessions"),
             Counted(names.size(), "name", "names"), Counted(servers.size(), "server", "servers"));
}
