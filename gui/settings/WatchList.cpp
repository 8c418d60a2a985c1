// SPDX-License-Identifier: GPL-3.0-or-later
#include "WatchList.h"

#include <QFile>

#include <string>
#include <string_view>

#include "kestrun/core/HostPort.h"
#include "kestrun/core/ServerEntry.h"
#include "kestrun/core/ServerList.h"

namespace {

namespace core = kestrun::core;

std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

QByteArray Bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// What makes two stored forms the same server. Host names are compared without regard to case,
// as name lookups compare them; the type field's case means nothing to a person either.
QByteArray Identity(const QByteArray& entry) {
    core::ServerEntryFields fields = core::scanServerEntry(View(entry));
    std::optional<std::uint16_t> port = core::parsePort(fields.port);
    return Bytes(fields.address).toLower() + ':' + QByteArray::number(port.value_or(0)) + ':' +
           Bytes(fields.type).toUpper();
}

// A list file names a server to be learnt without a type; the settings code of such an entry,
// as the window keeps it in its history, is "??", which serverAddressText leaves out.
QByteArray EntryOf(const core::ServerAddress& server) {
    QByteArray entry = Bytes(core::serverAddressText(server));
    if (server.type == core::GameType::Unknown)
        entry += ':' + Bytes(std::string(core::settingsCode(server.type)));
    return entry;
}

} // namespace

WatchList::WatchList(const QList<WatchedServer>& servers) {
    for (const WatchedServer& server : servers)
        Add(server);
}

qsizetype WatchList::IndexOf(const QByteArray& entry) const {
    const QByteArray wanted = Identity(Bytes(core::storedForm(View(entry))));
    for (qsizetype i = 0; i < m_servers.size(); ++i) {
        if (Identity(m_servers[i].entry) == wanted)
            return i;
    }
    return -1;
}

bool WatchList::IsEntry(const QByteArray& entry) {
    core::ServerEntryFields fields = core::scanServerEntry(View(entry));
    // The scan stops short of what it cannot take (a third type letter, a password), so the
    // fields must give the whole text back.
    std::string whole = core::bracketedHost(fields.address) + ':' + fields.port + ':' + fields.type;
    return !fields.address.empty() && core::isHostText(fields.address) &&
           core::parsePort(fields.port) && fields.type.size() == 2 && View(entry) == whole;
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
    for (const core::ServerAddress& server : list.servers) {
        QByteArray entry = EntryOf(server);
        if (Contains(entry))
            ++report.alreadyWatched;
        else if (Add({entry, {}, {}, {}}))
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
