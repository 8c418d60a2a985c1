// SPDX-License-Identifier: GPL-3.0-or-later
// The servers the user watches, beyond the history of ten: each by its entry's stored form
// ("address:port:type", as a history entry is kept in the settings file), with a name and a group
// of the user's choosing. LoadSettings hands the list over in its Settings::watch.servers and
// SaveSettings takes it back; in between, edit it through a WatchList:
//
//     WatchList list(loaded.watch.servers);
//     list.Add({"127.0.0.1:27960:Q3", QStringLiteral("My CTF"), QStringLiteral("Clan")});
//     list.ImportHistory(historyEntries);          // whole entries, passwords and all
//     WatchList::ImportReport r = list.ImportFile(path);  // r.errors: one line per bad line
//     settings.servers = list.Servers();
//
// Every edit names its server by the stored form; two forms that differ only in the case of the
// address or of the type code, or in a port's leading zeros, name the same server.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "models/WatchedServer.h"

class WatchList {
public:
    WatchList() = default;
    // The servers as they are, in their order, less those Add would refuse.
    explicit WatchList(const QList<WatchedServer>& servers);

    const QList<WatchedServer>& Servers() const { return m_servers; }

    // Where the server stands in Servers(), or -1.
    qsizetype IndexOf(const QByteArray& entry) const;
    bool Contains(const QByteArray& entry) const { return IndexOf(entry) >= 0; }

    // Whether the text is a stored form a list can hold: an address (no blank, no control
    // character), a port of 1 to 65535 and a type code of two characters, nothing before or
    // behind. A code this program does not know is kept, and shown as such.
    static bool IsEntry(const QByteArray& entry);

    // Appends the server unless it is no entry or is watched already; false then. A whole entry
    // (with its password) is cut to its stored form; the password is kept in the field.
    bool Add(WatchedServer server);

    // False when the server is not watched.
    bool Remove(const QByteArray& entry);
    bool Rename(const QByteArray& entry, const QString& name);
    bool MoveToGroup(const QByteArray& entry, const QString& group);

    // The groups in use, each once, in the order of their first server.
    QStringList Groups() const;

    // Adds each history entry that names a server not yet watched; the number added.
    int ImportHistory(const QList<QByteArray>& entries);

    struct ImportReport {
        int added = 0;
        int alreadyWatched = 0;
        QStringList errors; // "line N: why", or why the file could not be read
    };

    // One server a line, "address[:port[:type]]", "#" to the line's end a comment, as
    // kestrun::core::parseServerList reads it. A line without a type is watched as the type to be
    // learnt, "??"; one without a port at its type's default port (Quake 3's for "??"). A line's
    // name="..." and group="..." become the server's name and group.
    ImportReport ImportText(const QByteArray& text);
    ImportReport ImportFile(const QString& path);

private:
    QList<WatchedServer> m_servers;
};
