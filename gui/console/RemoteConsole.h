// SPDX-License-Identifier: GPL-3.0-or-later
// The remote console: the transcript it writes into the console pane, the command history (the
// session's, which the command box lists), the commands given while an exchange ran and the
// server each was given for, and the one function every command goes through: typed, a kick, a
// key edit, "rcon Status". The exchange itself is the host's (ConsoleHost).
#pragma once

#include <deque>
#include <optional>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTime>

#include "base/Task.h"
#include "console/ConsoleHost.h"
#include "kestrun/core/GameType.h"
#include "models/ServerIdentity.h"
#include "session/ServerSession.h"

class Console;
class QComboBox;
class QLineEdit;

// The console's line ahead of the first output of a server: "---- 127.0.0.1:27960 (Quake 3:
// Arena), 14:03:22 ----".
QByteArray SeparatorLine(const QByteArray& server, kestrun::core::GameType game, QTime time);
// What the console and the variable list say of a reply longer than the handle gathers.
QByteArray CutNotice();
// "Server did not respond.", and why when `silence` may be a wrong password's only sign.
QByteArray NoRconReply(kestrun::core::GameType type, bool silence);

class RemoteConsole : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kObjectName = "consoleOwner";
    using AfterSend = ConsoleHost::AfterSend;

    // `window`: its parent. The pane, the command box and the password field are the window's
    // controls; the console writes the pane and reads the fields.
    RemoteConsole(QObject* window, Console* view, QComboBox* commandBox, QLineEdit* password,
                  ServerSession& session, ConsoleHost& host);

    Console* View() const { return view_; }

    // Sends one console command, a value taken when the operator gave it, to the server the
    // controls then named. Given while an exchange runs, it waits its turn behind those given
    // before it, and the console says so.
    fw::Task<void> Send(QByteArray command, AfterSend after = AfterSend::Refresh);
    // Whether the console shows a command asked for a view (Ask) and its reply.
    enum class Shown { InConsole, NotShown };
    // Sends a command whose reply a view reads (rcon status, a ban or map listing), in its turn
    // behind the exchange that runs and the commands waiting, to the server the controls name now.
    // Nothing when it could not go or got no reply; the operator has then been told why (a
    // refusal of the password is a reply: the caller reads it).
    fw::Task<std::optional<ServerSession::Reply>> Ask(QByteArray command,
                                                      Shown shown = Shown::InConsole);
    // Whether commands wait for their turn.
    bool Waiting() const { return !waiting_.empty() || asking_ > 0; }
    // Starts the first waiting command once no exchange runs.
    void SendNextWaiting();
    // Drops every waiting command, each with a line in the console that says why; Forget drops
    // them without a word (the window goes).
    void DropWaitingCommands(const QByteArray& why);
    void Forget();
    // The controls name `named` now: commands waiting for another server are dropped.
    void ForgetOtherCommands(const ServerIdentity& named);

    // Appends a command and its reply (without its head; `cut`: the reply was cut) to the
    // console, as the games' consoles show them.
    void ShowReply(const QByteArray& command, QByteArray text, bool cut);
    // "] COMMAND (NOTE)" in the console.
    void ShowNote(const QByteArray& command, const QByteArray& note);
    // The command joins the history's top.
    void Remember(const QByteArray& command);

signals:
    // Commands began or ended waiting: what may start an exchange changes.
    void WaitingChanged();
    // No exchange runs and no command waits: a command asked for a view may go.
    void TurnFree();

private:
    // A console command as given: for the server the controls named then, while the field held
    // `field`.
    struct WaitingCommand {
        QByteArray command;
        ServerIdentity server;
        QString field;
        AfterSend after = AfterSend::Refresh;
    };
    fw::Task<void> SendNow(WaitingCommand given);
    // The one exchange of a command with the server, for every command that goes out.
    fw::Task<ServerSession::Reply> Exchange(const QByteArray& command);
    // Appends the command and its reply to the server's command log.
    void Record(const QByteArray& command, const ServerSession::Reply& reply);

    Console* view_;
    QComboBox* commandBox_;
    QLineEdit* password_;
    ServerSession& session_;
    ConsoleHost& host_;
    std::deque<WaitingCommand> waiting_; // given while an exchange ran, oldest first
    int asking_ = 0;                     // Ask calls waiting for their turn
    bool logFailureTold_ = false; // the console has said the command log could not be written
    QByteArray lastServer_;       // "address:port" of the server whose output the console last got
};
