// SPDX-License-Identifier: GPL-3.0-or-later
// Watching many servers at once: each watched server is asked for its status on its own turn
// (kestrun::core::WatchSchedule), the servers whose turn has come together in one
// kestrun::StatusSweep on a thread of their own, so the window never waits for the network and a
// silent server holds up nobody. Each server's outcome comes back on the window's thread as
// Polled() as soon as it is known, and its next turn counts from then.
#pragma once

#include <map>
#include <memory>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimer>

#include "kestrun/StatusSweep.h"
#include "kestrun/core/ServerList.h"
#include "kestrun/core/ServerSummary.h"
#include "kestrun/core/WatchSchedule.h"
#include "models/WatchedStatus.h"

class ServerWatcher : public QObject {
    Q_OBJECT
public:
    explicit ServerWatcher(QObject* parent = nullptr);
    // A round still out ends on its own thread; its outcome is dropped.
    ~ServerWatcher() override;

    // The servers to watch, by stored form; a form that names no server is left out.
    void SetServers(const QList<QByteArray>& entries);
    void SetInterval(int seconds);
    int Interval() const;

    // The window asked the server at this endpoint itself (any game): its next turn waits so that
    // the two requests together stay within what its engine allows.
    void AskedElsewhere(const kestrun::core::ServerAddress& asked);
    // The operator opened this server: its back-off ends and it is asked as soon as allowed.
    void AskSoon(const QByteArray& entry);

    int MissedRounds(const QByteArray& entry) const;
    // How long one round waits for its replies (2 s; tests wait less for silent servers).
    void SetRoundTimeout(unsigned int milliseconds) { roundTimeoutMs_ = milliseconds; }

    // What a round's thread reaches the watcher by.
    struct Link;

    // The watched server `entry` as the sweep's result `index` (< 0: it could not be added) has
    // it, at the time now.
    static WatchedStatus OutcomeOf(const kestrun::StatusSweep& sweep, int index,
                                   const QByteArray& entry);

signals:
    void Polled(const WatchedStatus& status);

private:
    void StartDue();
    void Arm();
    void Finish(const WatchedStatus& status);

    kestrun::core::WatchSchedule schedule_;
    std::map<QByteArray, kestrun::core::ServerAddress> servers_;
    QTimer timer_;
    std::shared_ptr<Link> link_;
    unsigned int roundTimeoutMs_ = 2000;
};
