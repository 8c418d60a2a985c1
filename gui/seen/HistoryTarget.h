// SPDX-License-Identifier: GPL-3.0-or-later
// Which server "Played Today" and "Forget This Server" act on.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class WatchedServersModel;

// The server chosen in the Servers tab while that tab is shown (none when none is chosen), else
// the one the main view names (`named`, its stored form). The history keeps a server under its
// watched stored form: a main view's server whose game is not known yet ("??") is the watched
// server at its address and port. Empty: no server.
QByteArray historyTarget(bool serversShown, const QByteArray& chosen, const QByteArray& named,
                         const QList<QByteArray>& watched);

// How the history's views name a server: the watched server's name, else its address and port.
QString historyServerName(const WatchedServersModel& watched, const QByteArray& entry);
