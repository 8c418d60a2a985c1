// SPDX-License-Identifier: GPL-3.0-or-later
// One console command to many servers at once: each server gets its own exchange on a thread of
// its own (at most kAtOnce at a time), each result comes back on the window's thread as soon as
// it is known, and each exchange goes into that server's command log. Requests to one server go
// one after the other and never faster than its engine allows (core::RequestPacing), whichever
// send they belong to; requests to different servers go in parallel.
#pragma once

#include <memory>

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QObject>

#include "kestrun/core/ServerAddress.h"

struct FleetTarget {
    QByteArray entry; // the watched server's stored form
    kestrun::core::ServerAddress server;
    QByteArray password; // empty: the server is sent nothing
    QByteArray command;  // as it goes, each engine's own spelling of the same action
};

struct FleetOutcome {
    enum class Result {
        Answered,   // it printed something other than a refusal
        Refused,    // it refused the password
        Silent,     // nothing came within the time-out
        NoPassword, // not sent: no password for it
        NotSent,    // not sent: the command cannot reach it whole, or its game is not known
    };
    QByteArray entry;
    Result result = Result::Silent;
    QByteArray firstLine; // of the reply, or why it was not sent
};
Q_DECLARE_METATYPE(FleetOutcome)

class FleetCommand : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kObjectName = "fleetCommand";
    // Exchanges running at once: enough for a group of servers to answer within one time-out or
    // two, few enough that a thread and a 330 KB handle each stay cheap.
    static constexpr int kAtOnce = 16;

    explicit FleetCommand(QObject* parent = nullptr);
    // Exchanges still out end on their own threads; their results are dropped.
    ~FleetCommand() override;

    // Sends each target its command, as it is; Outcome comes once for each, then Finished.
    // Returns the send's number, which both carry.
    int Send(const QList<FleetTarget>& targets);
    // The window asked this server itself: the next request to it keeps its distance.
    void AskedElsewhere(const kestrun::core::ServerAddress& asked);
    // How long each exchange waits for its reply (the library's 2 s unless a test needs less).
    void SetReplyTimeout(unsigned seconds) { replySeconds_ = seconds; }

    // What the sending threads reach the object by, and the pacing they share.
    struct Link;

signals:
    void Outcome(int send, const FleetOutcome& outcome);
    void Finished(int send);
    // A request went to this server: the watcher's rounds keep their distance too.
    void Asked(const kestrun::core::ServerAddress& server);

private:
    std::shared_ptr<Link> link_;
    int sends_ = 0;
    unsigned replySeconds_ = 2;
};
