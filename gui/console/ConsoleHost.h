// SPDX-License-Identifier: GPL-3.0-or-later
// What the remote console asks of the window it serves: which server the controls name, the
// exchange with it, and the window's word to the operator. The console owns the command's steps;
// the window owns the server's set-up, its status line and its lists.
#pragma once

#include <memory>

#include <QByteArray>

#include "base/Task.h"
#include "kestrun/core/GameType.h"
#include "models/ServerIdentity.h"

class ConsoleHost {
public:
    // What the refresh after a command lists: the server's keys, or (after a console variable's
    // edit) the console variables again, so that the new value shows.
    enum class AfterSend { Refresh, ListVariables };
    // Held from a command's first step to its last: the window greys what would start another
    // exchange while one is held.
    class ExchangeHold {
    public:
        virtual ~ExchangeHold() = default;
    };

    virtual ServerIdentity NamedServer() const = 0;
    virtual bool Exchanging() const = 0;
    virtual std::unique_ptr<ExchangeHold> HoldExchange() = 0;
    // Applies the controls to the session's server; false when it cannot (and has said why).
    virtual fw::Task<bool> SetupServer() = 0;
    // Why the command cannot go with the password of the controls; empty when it can.
    virtual QByteArray RconRefusal(const QByteArray& command,
                                   kestrun::core::GameType type) const = 0;
    virtual void ReportError(QByteArray message, QByteArray cause) = 0;
    // The command is about to go out: the status line says so.
    virtual void Sending(const QByteArray& command) = 0;
    // A command asked for a view has its reply: the status line no longer says it is sending.
    virtual void Answered() = 0;
    virtual fw::Task<void> Refresh(AfterSend after) = 0;
    // The server last set up, as typed ("address" of "address:port"), and as a server.
    virtual QByteArray AppliedAddress() const = 0;
    virtual ServerIdentity AppliedServer() const = 0;
    // The command in the command field is now for `server`.
    virtual void CommandFieldFor(const ServerIdentity& server) = 0;

protected:
    ~ConsoleHost() = default;
};
