// SPDX-License-Identifier: GPL-3.0-or-later
// The remote console's handlers, which read the controls and hand the command to the console
// (console/RemoteConsole), what the console asks of the window, and the console variables.
#include "CRemoteDlg.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "base/Text.h"
#include "base/Worker.h"
#include "binding/ServerBinding.h"
#include "kestrun/core/Administration.h"
#include "kestrun/core/ConsoleVariables.h"
#include "kestrun/core/Histories.h"
#include "kestrun/core/PasswordRule.h"
#include "kestrun/core/RconRequest.h"
#include "kestrun/core/ServerEntry.h"

namespace core = kestrun::core;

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
    co_await m_remoteConsole->Send(std::move(command), after);
}

std::unique_ptr<ConsoleHost::ExchangeHold> CRemoteDlg::HoldExchange() {
    return std::make_unique<Exchange>(*this);
}

void CRemoteDlg::Answered() {
    SetStatus("Ready.");
}

void CRemoteDlg::Sending(const QByteArray& command) {
    SetStatus("Sending rcon command...");
    m_strCommand = command;
}

fw::Task<void> CRemoteDlg::Refresh(AfterSend after) {
    m_relistVariables = after == AfterSend::ListVariables;
    co_await OnGetPublicStats();
    m_relistVariables = false;
}

// A command that has waited for one server never goes to another: it stays behind, in words.
void CRemoteDlg::ForgetOtherCommands(const ServerIdentity& named) {
    if (!m_commandServer.isEmpty() && !m_commandServer.sameServer(named)) {
        m_commandBox->setCurrentIndex(-1);
        m_commandBox->clearEditText();
        m_commandServer = {};
    }
    m_remoteConsole->ForgetOtherCommands(named);
}

// "status" as a value: text typed into the field meanwhile never joins it.
fw::Task<void> CRemoteDlg::OnRconStatus() {
    co_await SendCommand("status");
}

// The field empties once the command is given: a refused text stays, to be mended.
fw::Task<void> CRemoteDlg::OnSay() {
    const QByteArray text = fw::FromWidget(m_ui.say->text());
    if (text.isEmpty())
        co_return;
    // "Auto-detect" says as the game the server was last found to be.
    core::GameType type = core::GameType(m_ui.typeButtons->checkedId());
    if (type == core::GameType::Unknown && m_binding->StillNamed(m_binding->Applied()))
        type = m_session.Type();
    const core::AdminCommand say = core::sayCommand(fw::View(text), type);
    if (!say) {
        ReportError(fw::Bytes(say.refusal));
        co_return;
    }
    m_ui.say->clear();
    co_await SendCommand(fw::Bytes(say.command));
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
        m_remoteConsole->ShowReply("cvarlist", variables->refusal, false);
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
    m_status.ShowConsoleVariables(server, m_session.Colours(), std::move(listed),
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
