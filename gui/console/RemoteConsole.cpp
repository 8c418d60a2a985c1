// SPDX-License-Identifier: GPL-3.0-or-later
#include "RemoteConsole.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include <qcoro/qcorosignal.h>

#include "base/Text.h"
#include "kestrun/core/CommandLog.h"
#include "kestrun/core/HostPort.h"
#include "kestrun/core/PlayerNames.h"
#include "session/ServerSession.h"
#include "views/Console.h"

namespace {

namespace core = kestrun::core;

// Why a waiting command did not go, when the controls have come to name another server.
constexpr char kNamedElsewhere[] = "the controls name another server";

} // namespace

QByteArray SeparatorLine(const QByteArray& server, core::GameType game, QTime time) {
    return "---- " + server + " (" + fw::Bytes(core::displayName(game)) + "), " +
           time.toString(QStringLiteral("HH:mm:ss")).toLatin1() + " ----\r\n";
}

QByteArray CutNotice() {
    return "[the reply was longer than " + QByteArray::number(qulonglong(kReplyCapacity)) +
           " bytes and is cut there]";
}

// A server that drops a wrong password without a word leaves silence as the only sign of it; a
// refusal or a request that never went out has another cause.
QByteArray NoRconReply(core::GameType type, bool silence) {
    QByteArray message = "Server did not respond.";
    if (silence && core::silentOnWrongPassword(type))
        message += ' ' + fw::Bytes(core::displayName(type)) +
                   " servers do not answer a wrong rcon password: check it.";
    return message;
}

RemoteConsole::RemoteConsole(QObject* window, Console* view, QComboBox* commandBox,
                             QLineEdit* password, ServerSession& session, ConsoleHost& host)
    : QObject(window), view_(view), commandBox_(commandBox), password_(password), session_(session),
      host_(host) {
    setObjectName(QLatin1String(kObjectName));
}

fw::Task<void> RemoteConsole::Send(QByteArray command, AfterSend after) {
    if (password_->text().isEmpty()) {
        // A composed command (a key edit, a kick) waits in the field for the password.
        if (fw::FromWidget(commandBox_->currentText()) != command) {
            commandBox_->setEditText(fw::ToWidget(command));
            host_.CommandFieldFor(host_.NamedServer());
        }
        host_.ReportError("No rcon password!", {});
        co_return;
    }
    if (QByteArray refusal = host_.RconRefusal(command, core::GameType::Unknown);
        !refusal.isEmpty()) {
        host_.ReportError(refusal, {});
        co_return;
    }
    WaitingCommand given{command, host_.NamedServer(), commandBox_->currentText(), after};
    // While an exchange runs, its pacing included, the command keeps its place behind those given
    // before it: the operator's Enter is never lost.
    if (host_.Exchanging() || Waiting()) {
        ShowNote(command, "waiting");
        waiting_.push_back(std::move(given));
        emit WaitingChanged();
        co_return;
    }
    co_await SendNow(std::move(given));
}

fw::Task<void> RemoteConsole::SendNow(WaitingCommand given) {
    const QByteArray command = given.command;
    if (!host_.NamedServer().sameServer(given.server)) {
        ShowNote(command, QByteArray("not sent: ") + kNamedElsewhere);
        co_return;
    }
    std::unique_ptr<ConsoleHost::ExchangeHold> exchange = host_.HoldExchange();
    bool ready = co_await host_.SetupServer();
    if (!ready) {
        DropWaitingCommands("a command before it could not be sent");
        co_return;
    }
    // Now that the game is known: DarkPlaces' secure request has less room for the command.
    if (QByteArray refusal = host_.RconRefusal(command, session_.Type()); !refusal.isEmpty()) {
        DropWaitingCommands("a command before it could not be sent");
        host_.ReportError(refusal, {});
        co_return;
    }

    host_.Sending(command);
    ServerSession::Reply reply = co_await Exchange(command);
    if (!reply.answered) {
        // Those behind it would most likely meet the same silence, each with its own box.
        DropWaitingCommands("a command before it got no reply");
        host_.ReportError(NoRconReply(session_.Type(), session_.MetSilence()),
                          session_.WhyNoReply());
        co_return;
    }
    ShowReply(command, reply.text, reply.cut);

    // The refresh after the last of the commands waiting shows what they did together. It
    // reports its own failure; the command went out all the same.
    if (waiting_.empty())
        co_await host_.Refresh(given.after);

    Remember(command);
    // The field shows the command just sent, as the history's first entry and wholly selected,
    // unless the user has typed another one meanwhile.
    if (commandBox_->currentText() == given.field) {
        commandBox_->setCurrentIndex(0);
        commandBox_->lineEdit()->selectAll();
        host_.CommandFieldFor(host_.AppliedServer());
    }
}

fw::Task<std::optional<ServerSession::Reply>> RemoteConsole::Ask(QByteArray command, Shown shown) {
    if (password_->text().isEmpty()) {
        host_.ReportError("No rcon password!", {});
        co_return std::nullopt;
    }
    const ServerIdentity server = host_.NamedServer();
    // Queued, so that the exchange that ends has gone when this one begins; whichever asks first
    // holds the next exchange, before any wait, and the others wait on.
    while (host_.Exchanging() || !waiting_.empty()) {
        ++asking_;
        emit WaitingChanged();
        co_await qCoro(this, &RemoteConsole::TurnFree);
        --asking_;
        emit WaitingChanged();
    }
    if (!host_.NamedServer().sameServer(server)) {
        ShowNote(command, QByteArray("not sent: ") + kNamedElsewhere);
        co_return std::nullopt;
    }
    std::unique_ptr<ConsoleHost::ExchangeHold> exchange = host_.HoldExchange();
    // Awaited on a line of its own: GCC 12 miscompiles a co_await inside a condition.
    const bool ready = co_await host_.SetupServer();
    if (!ready)
        co_return std::nullopt;
    if (QByteArray refusal = host_.RconRefusal(command, session_.Type()); !refusal.isEmpty()) {
        host_.ReportError(refusal, {});
        co_return std::nullopt;
    }
    host_.Sending(command);
    ServerSession::Reply reply = co_await Exchange(command);
    if (!reply.answered) {
        host_.ReportError(NoRconReply(session_.Type(), session_.MetSilence()),
                          session_.WhyNoReply());
        co_return std::nullopt;
    }
    host_.Answered();
    if (shown == Shown::InConsole)
        ShowReply(command, reply.text, reply.cut);
    co_return reply;
}

fw::Task<ServerSession::Reply> RemoteConsole::Exchange(const QByteArray& command) {
    ServerSession::Reply reply = co_await session_.Rcon(command);
    Record(command, reply);
    co_return reply;
}

// The log is a record beside the exchange: a failure to write it is told once, and the command
// has gone all the same.
void RemoteConsole::Record(const QByteArray& command, const ServerSession::Reply& reply) {
    const core::ServerAddress server{std::string(fw::View(host_.AppliedAddress())),
                                     session_.Server().get_udp_port(), session_.Type()};
    const QByteArray text = reply.answered ? reply.text : QByteArray("[no reply]");
    const std::filesystem::path folder = core::commandLogFolder();
    if (core::appendCommandLog(folder, server, fw::View(command), fw::View(text),
                               fw::View(fw::FromWidget(password_->text())),
                               std::chrono::system_clock::now()) ||
        logFailureTold_)
        return;
    logFailureTold_ = true;
    QByteArray line = view_->AtLineStart() ? QByteArray() : QByteArray("\r\n");
    line += "[the command log could not be written in " +
            fw::Bytes(core::commandLogFile(folder, server).string()) + "]\r\n";
    view_->Append(line, fw::ColourDialect::None);
}

void RemoteConsole::SendNextWaiting() {
    while (!host_.Exchanging() && !waiting_.empty()) {
        WaitingCommand next = std::move(waiting_.front());
        waiting_.pop_front();
        if (!host_.NamedServer().sameServer(next.server)) {
            ShowNote(next.command, QByteArray("not sent: ") + kNamedElsewhere);
            continue;
        }
        static_cast<void>(SendNow(std::move(next))); // its exchange's end sends the next one
        return;
    }
    emit WaitingChanged();
    if (!host_.Exchanging())
        emit TurnFree();
}

void RemoteConsole::DropWaitingCommands(const QByteArray& why) {
    for (const WaitingCommand& waiting : waiting_)
        ShowNote(waiting.command, "not sent: " + why);
    waiting_.clear();
    emit WaitingChanged();
}

void RemoteConsole::Forget() {
    waiting_.clear();
}

// A command that has waited for one server never goes to another: it stays behind, in words.
void RemoteConsole::ForgetOtherCommands(const ServerIdentity& named) {
    const bool waitingElsewhere =
        std::any_of(waiting_.begin(), waiting_.end(), [&](const WaitingCommand& waiting) {
            return !waiting.server.sameServer(named);
        });
    if (waitingElsewhere)
        DropWaitingCommands(kNamedElsewhere);
}

void RemoteConsole::ShowNote(const QByteArray& command, const QByteArray& note) {
    QByteArray line;
    if (!view_->AtLineStart())
        line += "\r\n";
    line += "] " + command + " (" + note + ")\r\n";
    view_->Append(line, fw::ColourDialect::None);
}

void RemoteConsole::ShowReply(const QByteArray& command, QByteArray text, bool cut) {
    // A QuakeWorld server's gold digits and brackets read as its names do; Quake 3 and DarkPlaces
    // colour codes are the console's to draw.
    if (core::usesQuakeCharacterTable(session_.Type()))
        text = fw::Bytes(core::quakeWorldText(fw::View(text)));
    if (cut) {
        if (!text.isEmpty() && !text.endsWith('\n'))
            text += "\r\n";
        text += CutNotice() + "\r\n";
    }

    // The command echoed as the games' own consoles echo it, then the reply; a line with the
    // server and the time first when the output comes from another server than the last did.
    QByteArray head;
    if (!view_->AtLineStart())
        head += "\r\n"; // the last reply left its line open
    QByteArray server = fw::Bytes(core::ServerAddress{std::string(fw::View(host_.AppliedAddress())),
                                                      session_.Server().get_udp_port()}
                                      .hostPort());
    if (view_->IsEmpty() || server != lastServer_) {
        head += SeparatorLine(server, session_.Type(), QTime::currentTime());
        lastServer_ = server;
    }
    head += "] " + command + "\r\n";
    view_->Append(head, fw::ColourDialect::None);
    view_->Append(text, session_.Colours());
}

// The newest command replaces the first older one it begins, case ignored, so that a command sent
// again comes back to the top instead of filling the list.
void RemoteConsole::Remember(const QByteArray& command) {
    const QString field = commandBox_->currentText();
    QSignalBlocker quiet(commandBox_);
    commandBox_->setCurrentIndex(-1);
    session_.commands.Remember(command, command);
    commandBox_->setEditText(field);
}
