// The remote console: console commands, their replies, the command history and the console
// variables.
#include "CRemoteDlg.h"

#include <cctype>
#include <iterator>
#include <optional>
#include <string>

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTime>

#include "framework/ComboBox.h"
#include "framework/ReportList.h"
#include "framework/Text.h"
#include "framework/WaitCursor.h"
#include "framework/Worker.h"
#include "kestrun/core/ConsoleVariables.h"
#include "kestrun/core/Histories.h"
#include "kestrun/core/HostPort.h"
#include "kestrun/core/PasswordRule.h"
#include "kestrun/core/PlayerNames.h"
#include "kestrun/core/RconRequest.h"
#include "kestrun/core/ServerEntry.h"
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

// What the console and the variable list say of a reply longer than the handle gathers.
QByteArray CutNotice() {
    return "[the reply was longer than " + QByteArray::number(qulonglong(kReplyCapacity)) +
           " bytes and is cut there]";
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

QByteArray SeparatorLine(const QByteArray& server, core::GameType game, QTime time) {
    return "---- " + server + " (" + fw::Bytes(core::displayName(game)) + "), " +
           time.toString(QStringLiteral("HH:mm:ss")).toLatin1() + " ----\r\n";
}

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
    if (QByteArray refusal = RconRefusal(m_strCommand); !refusal.isEmpty()) {
        ReportError(refusal);
        co_return;
    }
    bool ready = co_await SetupServer();
    if (!ready)
        co_return;
    // Now that the game is known: DarkPlaces' secure request has less room for the command.
    if (QByteArray refusal = RconRefusal(m_strCommand, m_session.Type()); !refusal.isEmpty()) {
        ReportError(refusal);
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
    // A QuakeWorld server's gold digits and brackets read as its names do; Quake 3 and DarkPlaces
    // colour codes are the console's to draw.
    if (m_session.Type() == core::GameType::QuakeWorld)
        text = fw::Bytes(core::quakeWorldText(fw::View(text)));
    m_console->SetColourDialect(m_session.Colours());
    text.replace("\n", "\r\n"); // CR LF becomes CR CR LF, which the console shows as one line end
    if (reply.cut) {
        if (!text.isEmpty() && !text.endsWith('\n'))
            text += "\r\n";
        text += CutNotice() + "\r\n";
    }

    // The console is what it held, then the command echoed as the games' own consoles echo it, then
    // the reply; a line with the server and the time first when the output comes from another
    // server than the last did.
    if (!m_strConsole.isEmpty() && !m_strConsole.endsWith('\n'))
        m_strConsole += "\r\n"; // the last reply left its line open
    QByteArray server = fw::Bytes(core::bracketedHost(fw::View(m_strAddress))) + ':' +
                        QByteArray::number(m_session.Server().get_udp_port());
    if (m_strConsole.isEmpty() || server != m_consoleServer) {
        m_strConsole += SeparatorLine(server, m_session.Type(), QTime::currentTime());
        m_consoleServer = server;
    }
    m_strConsole += "] " + m_strCommand + "\r\n";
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
    if (QByteArray refusal = RconRefusal("cvarlist"); !refusal.isEmpty()) {
        if (everyRefresh)
            KillTimer(AUTO_UPDATE_TIMER);
        ReportError(refusal);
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
    const std::vector<core::ConsoleVariable>& listed = variables->variables;
    for (int index = 0; index < std::ssize(listed); ++index) {
        int row = m_keyList->InsertItem(index, fw::Bytes(listed[index].name));
        m_keyList->SetItemText(row, 1, fw::Bytes(listed[index].value));
        m_keyList->SetItemData(row, index);
    }
    m_keyList->SortItems([this](long a, long b) { return CompareVarNames(a, b); });
    if (variables->cut) {
        // The last row, across both columns; with no value, it opens no key editing.
        int row = m_keyList->InsertItem(m_keyList->GetItemCount(), CutNotice());
        m_keyList->SetItemData(row, std::ssize(listed));
        m_keyList->topLevelItem(row)->setFirstColumnSpanned(true);
    }
    m_keyList->ScrollRows(top); // the rows the operator had scrolled to stay in view

    co_return 0;
}

// Checked before anything goes out, detection probes included. The password is the one SetupServer
// will leave in the field: a typed entry's own, else the field's.
QByteArray CRemoteDlg::RconRefusal(const QByteArray& command, core::GameType type) const {
    QByteArray password =
        fw::Bytes(core::scanServerEntry(fw::View(GetDlgItemText(IDC_SERVER_ADDRESS))).password);
    if (password.isEmpty())
        password = m_strPassword;
    std::string problem = core::passwordProblem(fw::View(password));
    if (problem.empty())
        problem = core::rconCommandProblem(fw::View(password), fw::View(command), type);
    if (problem.empty())
        return {};
    problem[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(problem[0])));
    return fw::Bytes(problem) + '.';
}

int CRemoteDlg::CompareVarNames(long first, long second) {
    return fw::CompareNoCase(m_keyList->ItemTextByData(first, 0),
                             m_keyList->ItemTextByData(second, 0));
}
