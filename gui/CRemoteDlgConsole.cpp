// SPDX-License-Identifier: GPL-3.0-or-later
// The remote console: console commands, their replies, the command history and the console
// variables.
#include "CRemoteDlg.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <optional>
#include <string>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTime>

#include "base/Text.h"
#include "base/Worker.h"
#include "binding/ServerBinding.h"
#include "kestrun/core/ConsoleVariables.h"
#include "kestrun/core/Histories.h"
#include "kestrun/core/HostPort.h"
#include "kestrun/core/PasswordRule.h"
#include "kestrun/core/PlayerNames.h"
#include "kestrun/core/RconRequest.h"
#include "kestrun/core/ServerEntry.h"
#include "views/Console.h"

namespace {

namespace core = kestrun::core;

// What the console and the variable list say of a reply longer than the handle gathers.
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

// Why a waiting command did not go, when the controls have come to name another server.
constexpr char kNamedElsewhere[] = "the controls name another server";

} // namespace

QByteArray SeparatorLine(const QByteArray& server, core::GameType game, QTime time) {
    return "---- " + server + " (" + fw::Bytes(core::displayName(game)) + "), " +
           time.toString(QStringLiteral("HH:mm:ss")).toLatin1() + " ----\r\n";
}

fw::Task<void> CRemoteDlg::OnSend() {
    m_strCommand = fw::FromWidget(m_commandBox->currentText());
    m_strPassword = fw::FromWidget(m_ui.rconPassword->text());
    if (m_strPassword.isEmpty()) {
        ReportError("No rcon password!");
        co_return;
    }
    if (m_strCommand.isEmpty()) {
        ReportError("No rcon command!");
        co_return;
    }
    // Taken: what is typed from now on replaces the command instead of running on from its end.
    m_commandBox->lineEdit()->selectAll();
    co_await SendCommand(m_strCommand);
}

fw::Task<void> CRemoteDlg::SendCommand(QByteArray command, AfterSend after) {
    if (m_ui.rconPassword->text().isEmpty()) {
        // A composed command (a key edit, a kick) waits in the field for the password.
        if (fw::FromWidget(m_commandBox->currentText()) != command) {
            m_commandBox->setEditText(fw::ToWidget(command));
            m_commandServer = m_binding->Named();
        }
        ReportError("No rcon password!");
        co_return;
    }
    if (QByteArray refusal = RconRefusal(command); !refusal.isEmpty()) {
        ReportError(refusal);
        co_return;
    }
    WaitingCommand given{command, m_binding->Named(), m_commandBox->currentText(), after};
    // While an exchange runs, its pacing included, the command keeps its place behind those given
    // before it: the operator's Enter is never lost.
    if (Busy()) {
        ShowConsoleNote(command, "waiting");
        m_waitingCommands.push_back(std::move(given));
        UpdateActions();
        co_return;
    }
    co_await SendNow(std::move(given));
}

fw::Task<void> CRemoteDlg::SendNow(WaitingCommand given) {
    const QByteArray command = given.command;
    if (!m_binding->StillNamed(given.server)) {
        ShowConsoleNote(command, QByteArray("not sent: ") + kNamedElsewhere);
        co_return;
    }
    Exchange exchange(*this);
    bool ready = co_await SetupServer();
    if (!ready) {
        DropWaitingCommands("a command before it could not be sent");
        co_return;
    }
    // Now that the game is known: DarkPlaces' secure request has less room for the command.
    if (QByteArray refusal = RconRefusal(command, m_session.Type()); !refusal.isEmpty()) {
        DropWaitingCommands("a command before it could not be sent");
        ReportError(refusal);
        co_return;
    }

    SetStatus("Sending rcon command...");
    m_strCommand = command;
    ServerSession::Reply reply = co_await m_session.Rcon(command);
    if (!reply.answered) {
        // Those behind it would most likely meet the same silence, each with its own box.
        DropWaitingCommands("a command before it got no reply");
        ReportError(NoRconReply(m_session.Type(), m_session.MetSilence()), m_session.WhyNoReply());
        co_return;
    }
    ShowConsoleReply(command, reply.text, reply.cut);

    // The refresh after the last of the commands waiting shows what they did together.
    if (m_waitingCommands.empty()) {
        // It reports its own failure; the command went out all the same.
        m_relistVariables = given.after == AfterSend::ListVariables;
        co_await OnGetPublicStats();
        m_relistVariables = false;
    }

    RememberCommand(command);
    // The field shows the command just sent, as the history's first entry and wholly selected,
    // unless the user has typed another one meanwhile.
    if (m_commandBox->currentText() == given.field) {
        m_commandBox->setCurrentIndex(0);
        m_commandBox->lineEdit()->selectAll();
        m_commandServer = m_binding->Applied();
    }
}

void CRemoteDlg::SendNextWaiting() {
    while (m_exchanges == 0 && !m_waitingCommands.empty()) {
        WaitingCommand next = std::move(m_waitingCommands.front());
        m_waitingCommands.pop_front();
        if (!m_binding->StillNamed(next.server)) {
            ShowConsoleNote(next.command, QByteArray("not sent: ") + kNamedElsewhere);
            continue;
        }
        static_cast<void>(SendNow(std::move(next))); // its exchange's end sends the next one
        return;
    }
    UpdateActions();
}

void CRemoteDlg::DropWaitingCommands(const QByteArray& why) {
    for (const WaitingCommand& waiting : m_waitingCommands)
        ShowConsoleNote(waiting.command, "not sent: " + why);
    m_waitingCommands.clear();
    UpdateActions();
}

// A command that has waited for one server never goes to another: it stays behind, in words.
void CRemoteDlg::ForgetOtherCommands(const ServerIdentity& named) {
    if (!m_commandServer.isEmpty() && !m_commandServer.sameServer(named)) {
        m_commandBox->setCurrentIndex(-1);
        m_commandBox->clearEditText();
        m_commandServer = {};
    }
    const bool waitingElsewhere = std::any_of(
        m_waitingCommands.begin(), m_waitingCommands.end(),
        [&](const WaitingCommand& waiting) { return !waiting.server.sameServer(named); });
    if (waitingElsewhere)
        DropWaitingCommands(kNamedElsewhere);
}

void CRemoteDlg::ShowConsoleNote(const QByteArray& command, const QByteArray& note) {
    QByteArray line;
    if (!m_console->AtLineStart())
        line += "\r\n";
    line += "] " + command + " (" + note + ")\r\n";
    m_console->Append(line, fw::ColourDialect::None);
}

void CRemoteDlg::ShowConsoleReply(const QByteArray& command, QByteArray text, bool cut) {
    // A QuakeWorld server's gold digits and brackets read as its names do; Quake 3 and DarkPlaces
    // colour codes are the console's to draw.
    if (core::usesQuakeCharacterTable(m_session.Type()))
        text = fw::Bytes(core::quakeWorldText(fw::View(text)));
    if (cut) {
        if (!text.isEmpty() && !text.endsWith('\n'))
            text += "\r\n";
        text += CutNotice() + "\r\n";
    }

    // The command echoed as the games' own consoles echo it, then the reply; a line with the
    // server and the time first when the output comes from another server than the last did.
    QByteArray head;
    if (!m_console->AtLineStart())
        head += "\r\n"; // the last reply left its line open
    QByteArray server = fw::Bytes(
        core::ServerAddress{std::string(fw::View(m_strAddress)), m_session.Server().get_udp_port()}
            .hostPort());
    if (m_console->IsEmpty() || server != m_consoleServer) {
        head += SeparatorLine(server, m_session.Type(), QTime::currentTime());
        m_consoleServer = server;
    }
    head += "] " + command + "\r\n";
    m_console->Append(head, fw::ColourDialect::None);
    m_console->Append(text, m_session.Colours());
}

// The newest command replaces the first older one it begins, case ignored, so that a command sent
// again comes back to the top instead of filling the list.
void CRemoteDlg::RememberCommand(const QByteArray& command) {
    const QString field = m_commandBox->currentText();
    QSignalBlocker quiet(m_commandBox);
    m_commandBox->setCurrentIndex(-1);
    m_session.commands.Remember(command, command);
    m_commandBox->setEditText(field);
}

// "status" as a value: text typed into the field meanwhile never joins it.
fw::Task<void> CRemoteDlg::OnRconStatus() {
    co_await SendCommand("status");
}

fw::Task<int> CRemoteDlg::OnGetConsoleVars(bool everyRefresh) {
    // The button, not the detected type: an auto-detected QuakeWorld server is still asked.
    if (const core::GameType checked = core::GameType(m_ui.typeButtons->checkedId());
        !core::hasConsoleVariables(checked)) {
        ReportError("Console variables not available in " + fw::Bytes(core::displayName(checked)) +
                    "!");
        co_return -1;
    }
    m_strPassword = fw::FromWidget(m_ui.rconPassword->text());
    if (m_strPassword.isEmpty()) {
        if (everyRefresh)
            KillTimer(AUTO_UPDATE_TIMER); // every tick would be refused the same way
        ReportError("No rcon password!");
        co_return -1;
    }
    if (QByteArray refusal = RconRefusal("cvarlist"); !refusal.isEmpty()) {
        if (everyRefresh)
            KillTimer(AUTO_UPDATE_TIMER);
        ReportError(refusal);
        co_return -1;
    }
    Exchange exchange(*this);
    // The refresh that asks for the listing has just set the server up.
    if (!everyRefresh) {
        bool ready = co_await SetupServer();
        if (!ready)
            co_return -1;
    }
    const ServerIdentity server = m_binding->Applied();

    ServerSession::Variables variables = co_await m_session.ListConsoleVariables();
    if (!variables) {
        ReportError(NoRconReply(m_session.Type(), m_session.MetSilence()), m_session.WhyNoReply());
        co_return -1;
    }
    // The server's own words, where its reply to any command goes; the list keeps what it showed.
    if (!variables->refusal.isEmpty()) {
        if (everyRefresh)
            KillTimer(AUTO_UPDATE_TIMER); // every tick would be refused the same way
        ShowConsoleReply("cvarlist", variables->refusal, false);
        co_return -1;
    }
    if (!m_binding->StillNamed(server))
        co_return -1; // the user has named another server meanwhile: not under its name

    QList<KeyListModel::Pair> listed;
    listed.reserve(static_cast<qsizetype>(variables->variables.size()));
    for (const core::ConsoleVariable& variable : variables->variables)
        listed << KeyListModel::Pair{fw::Bytes(variable.name), fw::Bytes(variable.value)};
    std::stable_sort(listed.begin(), listed.end(),
                     [this](const KeyListModel::Pair& a, const KeyListModel::Pair& b) {
                         return CompareVarNames(a, b) < 0;
                     });
    // With no value, the notice opens no key editing.
    m_keyModel.ShowConsoleVariables(server, m_session.Colours(), std::move(listed),
                                    variables->cut ? CutNotice() : QByteArray());
    co_return 0;
}

// Checked before anything goes out, detection probes included. The password is the one SetupServer
// will leave in the field: a typed entry's own, else the field's.
QByteArray CRemoteDlg::RconRefusal(const QByteArray& command, core::GameType type) const {
    QByteArray password = fw::Bytes(
        core::scanServerEntry(fw::View(fw::FromWidget(m_addressBox->currentText()))).password);
    if (password.isEmpty())
        password = fw::FromWidget(m_ui.rconPassword->text());
    std::string problem = core::passwordProblem(fw::View(password));
    if (problem.empty())
        problem = core::rconCommandProblem(fw::View(password), fw::View(command), type);
    if (problem.empty())
        return {};
    problem[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(problem[0])));
    return fw::Bytes(problem) + '.';
}

int CRemoteDlg::CompareVarNames(const KeyListModel::Pair& first,
                                const KeyListModel::Pair& second) const {
    return fw::CompareNoCase(first.key, second.key);
}
