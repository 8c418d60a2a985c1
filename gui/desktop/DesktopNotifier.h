// SPDX-License-Identifier: GPL-3.0-or-later
// A word to the desktop when a watched server goes down, comes back, fills up or empties, through
// the freedesktop Notifications service on the session bus. Make one for the program's life and
// hand it each alert kestrun::core::afterRound raises:
//
//     DesktopNotifier notifier;  // on the session bus
//     notifier.Notify({core::Alert::WentDown,
//                      DesktopNotifier::ServerTitle(displayName, ownName, gameType, address),
//                      address, lastAnswer, players, maxPlayers});
//
// It never waits: each notification is sent and its answer taken whenever it comes. Without a
// session bus or a notification service nothing shows and nothing else happens; NotShown says
// why, for whoever wants to know. A new alert about a server replaces the one still on screen
// about it, so that "back" takes the place of "down". A click on a notification (its "default"
// action) asks for its server: OpenRequested with the alert's address.
#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

#include "kestrun/core/Alerts.h"
#include "kestrun/core/GameType.h"

class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    struct ServerAlert {
        kestrun::core::Alert kind = kestrun::core::Alert::WentDown;
        QString server;     // what the user calls it; ServerTitle makes one
        QString address;    // "127.0.0.1:27960", the server's own: which notification it replaces
        QDateTime lastSeen; // WentDown: the last answer, or the first round it missed
        int players = 0;    // BecameFull: the humans, where the reply tells its bots
        int maxPlayers = 0; // BecameFull
        // WentDown: the server's host refused the last round (nothing listens on that port).
        bool refused = false;
        int bots = 0; // BecameFull, BecameEmpty: the bots the reply tells beside the humans
    };

    explicit DesktopNotifier(QObject* parent = nullptr); // on the session bus
    explicit DesktopNotifier(const QDBusConnection& bus, QObject* parent = nullptr);

    void Notify(const ServerAlert& alert);

    // The name the user gave the server, else the name it gives itself as its game shows it
    // (colour codes out, QuakeWorld's characters made plain), else its address.
    static QString ServerTitle(const QString& displayName, const QByteArray& ownName,
                               kestrun::core::GameType type, const QString& address);

    // "Server down: My CTF"; "127.0.0.1:27960 has not answered since 20:41:07", or for a refused
    // one "127.0.0.1:27960 has refused requests since 20:41:07: nothing listens on that port".
    static QString Summary(const ServerAlert& alert);
    static QString Body(const ServerAlert& alert);

signals:
    // The service took the notification and gave it this number.
    void Shown(uint id);
    // No bus, no service, or the service refused; one line.
    void NotShown(const QString& why);
    // The user clicked the notification about the server at `address`.
    void OpenRequested(const QString& address);

private slots:
    void OnActionInvoked(uint id, const QString& action);

private:
    QDBusConnection m_bus;
    QHash<QString, uint> m_onScreen; // address → the number of its last notification
};
