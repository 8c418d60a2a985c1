// The remote console: console commands, their replies, the command history and the console
// variables.
#include "CRemoteDlg.h"

#include <optional>

#include <QPlainTextEdit>
#include <QScrollBar>

#include "framework/ComboBox.h"
#include "framework/ReportList.h"
#include "framework/Text.h"
#include "framework/WaitCursor.h"
#include "kestrun/core/ColourCodes.h"
#include "kestrun/core/ConsoleVariables.h"
#include "kestrun/core/Histories.h"
#include "kestrun/core/PlayerNames.h"
#include "kestrun/core/ReplyHead.h"
#include "resource.h"

namespace {

namespace core = kestrun::core;

// Every reply is appended and the operator may paste anything, so the console would grow for as
// long as the window lives; the oldest lines go once it passes this many bytes.
constexpr qsizetype kConsoleLimit = 1048576;

// The reply's text without the out-of-band prefix and print tag that open it.
QByteArray ReplyText(const QByteArray& reply, int serverType) {
    return fw::Bytes(
        core::withoutPrintHead(fw::View(reply), core::gameTypeFromLibraryCode(serverType)));
}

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

} // namespace

void CRemoteDlg::OnSend() {
    // A failed check has shown its message and put the focus on the field; stale texts must not go
    // out instead.
    if (!UpdateData(true))
        return;
    if (m_strPassword.isEmpty()) {
        ReportError("No rcon password!");
        return;
    }
    if (m_strCommand.isEmpty()) {
        ReportError("No rcon command!");
        return;
    }
    if (!SetupServer())
        return;

    std::optional<fw::WaitCursor> wait(std::in_place);
    SetStatus("Sending rcon command...");

    const char* answer = m_server.rcon(m_strCommand.constData());
    QByteArray reply = answer ? QByteArray(answer) : QByteArray();
    if (reply.isEmpty()) {
        ReportError("Server did not respond.");
        return;
    }

    QByteArray text = ReplyText(reply, m_server.get_type());
    // A QuakeWorld server's gold digits and brackets read as its names do; Quake 3 and DarkPlaces
    // colour codes are the console's to draw.
    if (m_server.get_type() == 1)
        text = fw::Bytes(core::quakeWorldText(fw::View(text)));
    m_console->SetColourDialect(core::colourDialectOf(m_server));
    text.replace("\n", "\r\n"); // CR LF becomes CR CR LF, which the console shows as one line end

    // The console is what the operator left in it, typed text included, followed by the reply.
    m_strConsole += text;
    KeepNewest(m_strConsole);
    SetDlgItemText(IDC_CONSOLE, m_strConsole);

    OnGetPublicStats(); // it reports its own failure; the command went out all the same

    QScrollBar* scroll = m_console->verticalScrollBar();
    scroll->setValue(scroll->maximum());

    // The newest command replaces the first older one it begins, case ignored, so that a command
    // sent again comes back to the top instead of filling the list.
    int earlier = m_commandBox->FindString(-1, m_strCommand);
    if (earlier >= 0)
        m_commandBox->DeleteString(earlier);
    m_commandBox->InsertString(0, m_strCommand);
    if (m_commandBox->GetCount() > core::kCommandHistorySize)
        m_commandBox->DeleteString(core::kCommandHistorySize);

    wait.reset();
    m_commandBox->SetCurSel(0);
}

void CRemoteDlg::OnRconStatus() {
    SetDlgItemText(IDC_RCON_COMMAND, "status");
    OnSend();
}

int CRemoteDlg::OnGetConsoleVars() {
    if (!UpdateData(true))
        return -1;
    // The button, not the detected type: an auto-detected QuakeWorld server is still asked.
    if (IsDlgButtonChecked(IDC_TYPE_QW)) {
        ReportError("Console variables not available in QuakeWorld!");
        return -1;
    }
    if (m_strPassword.isEmpty()) {
        ReportError("No rcon password!");
        return -1;
    }
    if (!SetupServer())
        return -1;

    const char* answer = m_server.rcon("cvarlist");
    if (!answer) {
        ReportError("Server did not respond.");
        return -1;
    }
    const QByteArray listing(answer); // the handle's buffer serves its next query

    int top = m_keyList->GetTopIndex();
    m_keyList->DeleteAllItems();
    const std::vector<core::ConsoleVariable> variables =
        core::parseConsoleVariables(fw::View(ReplyText(listing, m_server.get_type())));
    for (int index = 0; index < int(variables.size()); ++index) {
        int row = m_keyList->InsertItem(index, fw::Bytes(variables[index].name));
        m_keyList->SetItemText(row, 1, fw::Bytes(variables[index].value));
        m_keyList->SetItemData(row, index);
    }
    m_keyList->SortItems([this](long a, long b) { return CompareVarNames(a, b); });
    m_keyList->ScrollRows(top); // the rows the operator had scrolled to stay in view

    return 0;
}

int CRemoteDlg::CompareVarNames(long first, long second) {
    return fw::CompareNoCase(m_keyList->ItemTextByData(first, 0),
                             m_keyList->ItemTextByData(second, 0));
}
