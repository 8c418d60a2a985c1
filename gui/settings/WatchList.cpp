// SPDX-License-Identifier: GPL-3.0-or-later
#include "WatchList.h"

#include <QFile>

#include <string>
#include <string_view>

#include "base/Text.h"
#include "kestrun/core/ServerEntry.h"
#include "kestrun/core/ServerList.h"

namespace {

namespace core = kestrun::core;

using fw::Bytes;
using fw::View;

core::ServerAddress ServerOf(const QByteArray& entry) {
    return core::scanServerEntry(View(entry)).server();
}

// What makes two stored forms the same server: the endpoint (host names compared without regard
// to case, as name lookups compare them) and the game, "??" being one of its own here.
bool SameWatched(const core::ServerAddress& left, const core::ServerAddress& right) {
    return left.sameEndpoint(right) && left.type == right.type;
}

} // namespace

WatchList::WatchList(const QList<WatchedServer>& servers) {
    for (const WatchedServer& server : servers)
        Add(server);
}

qsizetype WatchList::IndexOf(const QByteArray& entry) const {
    const core::ServerAddress wanted = ServerOf(Bytes(core::storedForm(View(entry))));
    for (qsizetype i = 0; i < m_servers.size(); ++i) {
        if (SameWatched(ServerOf(m_servers[i].entry), wanted))
            return i;
    }
    return -1;
}

bool WatchList::IsEntry(const QByteArray& entry) {
    return core::serverFromStoredForm(View(entry)).has_value();
}

bool WatchList::Add(WatchedServer server) {
    QByteArray stored = Bytes(core::storedForm(View(server.entry)));
    if (server.password.isEmpty())
        server.password = Bytes(core::entryPassword(View(server.entry)));
    server.entry = stored;
    if (!IsEntry(server.entry) || Contains(server.entry))
        return false;
    m_servers.append(std::move(server));
    return true;
}

bool WatchList::Remove(const QByteArray& entry) {
    qsizetype at = IndexOf(entry);
    if (at < 0)
        return false;
    m_servers.removeAt(at);
    return true;
}

bool WatchList::Rename(const QByteArray& entry, const QString& name) {
    qsizetype at = IndexOf(entry);
    if (at < 0)
        return false;
    m_servers[at].name = name;
    return true;
}

bool WatchList::MoveToGroup(const QByteArray& entry, const QString& group) {
    qsizetype at = IndexOf(entry);
    if (at < 0)
        return false;
    m_servers[at].group = group;
    return true;
}

QStringList WatchList::Groups() const {
    QStringList groups;
    for (const WatchedServer& server : m_servers) {
        if (!server.group.isEmpty() && !groups.contains(server.group))
            groups.append(server.group);
    }
    return groups;
}

int WatchList::ImportHistory(const QList<QByteArray>& entries) {
    int added = 0;
    for (const QByteArray& entry : entries) {
        if (!entry.isEmpty() && Add({entry, {}, {}, {}}))
            ++added;
    }
    return added;
}

WatchList::ImportReport WatchList::ImportText(const QByteArray& text) {
    ImportReport report;
    core::ServerListResult list = core::parseServerList(View(text));
    for (std::size_t i = 0; i < list.servers.size(); ++i) {
        QByteArray entry = Bytes(list.servers[i].storedForm());
        const core::ServerLabels& labels = list.labels[i];
        if (Contains(entry))
            ++report.alreadyWatched;
        else if (Add({entry,
                      QString::fromStdString(labels.name),
                      QString::fromStdString(labels.group),
                      {}}))
            ++report.added;
        else
            report.errors.append(QStringLiteral("cannot watch ") + QString::fromUtf8(entry));
    }
    for (const std::string& error : list.errors)
        report.errors.append(QString::fromStdString(error));
    return report;
}

WatchList::ImportReport WatchList::ImportFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ImportReport report;
        report.errors.append(path + QStringLiteral(": ") + file.errorString());
        return report;
    }
    return ImportText(file.readAll());
}
