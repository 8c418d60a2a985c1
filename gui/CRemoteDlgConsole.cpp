// The remote console: console commands, their replies, the command history and the console
// variables.
#include "CRemoteDlg.h"

#include <iterator>
#include <optional>

#include <QPlainTextEdit>
#include <QScrollBar>

#include "framework/ComboBox.h"
#include "framework/ReportList.h"
#include "framework/Text.h"
#include "framework/WaitCursor.h"
#include "framework/Worker.h"
#include "kestrun/core/ConsoleVariables.h"
#include "kestrun/core/Histories.h"
#include "kestrun/core/RconRequest.h"
#include "resource.h"

namespace {

namespace core = kestrun::core;

// Every reply is appended and the operator may paste anything, so the console would grow for as
// long as the window lives; the oldest lines go once it passes this many bytes.
constexpr qsizetype kConsoleLimit = 1048576;

// Drops whole lines from the start until the text fits. A last line longer than the limit keeps
// its newest part instead, so that the console never empties itself.
void KeepNewest(QByteArray& text) {
    if (text.size() <= kConsoleLimit)
        return;
    qsizetype excess = text.size() - kConsoleLimit;
    qsizetype lineEnd = text.indexOf('\n', excess - 1);
    qsizetype cut = (lineEnd >= 0 && lineEnd + 1 < text.size()) ? lineEnd + 1 : excess;
    text.remove(0, cut);
}

// A server that drops a wrong password without a word leaves silence as the only sign of it.
QByteArray NoRconReply(core::GameType type) {
    QByteArray message = "Server did not respond.";
    if (core::silentOnWrongPassword(type))
        message += ' ' + fw::Bytes(core::displayName(type)) +
                   " servers do not answer a wrong rcon password: check it.";
    return message;
}

} // namespace

fw::Task<void> CRemoteDlg::OnSend() {
    // A failed check has shown its message and put the focus on the field; stale texts must not go
    // out instead.
    if (!UpdateData(true))
        co_return;
    if (m_strPassword.isEmpty()) {
        ReportError("No rcon password!");
        co_return;
    }
    if (m_strCommand.isEmpty()) {
        ReportError("No rcon command!");
        co_return;
    }
    bool ready = co_await SetupServer();
    if (!ready)
        co_return;
    // The handle would cut a longer command and send another one than the operator typed.
    std::size_t longest = core::longestRconCommand(m_session.Type(), m_strPassword.size());
    if (static_cast<std::size_t>(m_strCommand.size()) > longest) {
        ReportError("The rcon command is longer than the " +
                    QByteArray::number(qulonglong(longest)) + " characters that can be sent.");
        co_return;
    }

    std::optional<fw::WaitCursor> wait(std::in_place);
    SetStatus("Sending rcon command...");

    ServerSession::Reply reply = co_await m_session.Rcon(m_strCommand);
    if (!reply.answered) {
        ReportError(NoRconReply(m_session.Type()));
        co_return;
    }

    QByteArray text = reply.text; // without the reply's head
    text.replace("\n", "\r\n");   // CR LF becomes CR CR LF, which the console shows as one line end

    // The console is what the operator left in it, typed text included, followed by the reply.
    m_strConsole += text;
    KeepNewest(m_strConsole);
    SetDlgItemText(IDC_CONSOLE, m_strConsole);

    co_await OnGetPublicStats(); // it reports its own failure; the command went out all the same

    QScrollBar* scroll = m_console->verticalScrollBar();
    scroll->setValue(scroll->maximum());

    RememberCommand(m_strCommand);

    wait.reset();
    m_commandBox->SetCurSel(0);
}

// The newest command replaces the first older one it begins, case ignored, so that a command sent
// again comes back to the top instead of filling the list.
void CRemoteDlg::RememberCommand(const QByteArray& command) {
    ShowRemembered(m_commandBox, m_session.commands.Remember(command, command), command, {},
                   core::kCommandHistorySize);
}

fw::Task<void> CRemoteDlg::OnRconStatus() {
    SetDlgItemText(IDC_RCON_COMMAND, "status");
    co_await OnSend();
}

fw::Task<int> CRemoteDlg::OnGetConsoleVars(bool everyRefresh) {
    if (!UpdateData(true))
        co_return -1;
    // The button, not the detected type: an auto-detected QuakeWorld server is still asked.
    if (IsDlgButtonChecked(IDC_TYPE_QW)) {
        ReportError("Console variables not available in QuakeWorld!");
        co_return -1;
    }
    if (m_strPassword.isEmpty()) {
        if (everyRefresh)
            KillTimer(AUTO_UPDATE_TIMER); // every tick would be refused the same way
        ReportError("No rcon password!");
        co_return -1;
    }
    bool ready = co_await SetupServer();
    if (!ready)
        co_return -1;

    ServerSession::Variables variables = co_await m_session.ListConsoleVariables();
    if (!variables) {
        ReportError(NoRconReply(m_session.Type()));
        co_return -1;
    }

    int top = m_keyList->GetTopIndex();
    m_keyList->DeleteAllItems();
    for (int index = 0; index < std::ssize(*variables); ++index) {
        const core::ConsoleVariable& variable = (*variables)[index];
        int row = m_keyList->InsertItem(index, fw::Bytes(variable.name));
        m_keyList->SetItemText(row, 1, fw::Bytes(variable.value));
        m_keyList->SetItemData(row, index);
    }
    m_keyList->SortItems([this](long a, long b) { return CompareVarNames(a, b); });
    m_keyList->ScrollRows(top); // the rows the operator had scrolled to stay in view

    co_return 0;
}

int CRemoteDlg::CompareVarNames(long first, long second) {
    return fw::CompareNoCase(m_keyList->ItemTextByData(first, 0),
                             m_keyList->ItemTextByData(second, 0));
}
