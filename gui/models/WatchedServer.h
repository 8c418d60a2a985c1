// SPDX-License-Identifier: GPL-3.0-or-later
// One server the user watches, as the watch list keeps it and the Servers view's row shows it.
#pragma once

#include <QByteArray>
#include <QString>

struct WatchedServer {
    QByteArray entry; // the stored form, "address:port:type", without a password
    QString name;     // the user's name for it; empty: the server's own
    QString group;    // empty: none
    // The server's rcon password as the secret store held it at the load; a save never files it,
    // as passwords reach the store through the server history alone.
    QByteArray password;

    friend bool operator==(const WatchedServer&, const WatchedServer&) = default;
};
