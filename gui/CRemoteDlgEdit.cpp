// Server key editing and player kick: clicks in the two lists turned into console commands.
#include "CRemoteDlg.h"

#include <QMenu>
#include <QMetaObject>

#include "CChangeKeyDlg.h"
#include "framework/PopupMenu.h"
#include "framework/ReportList.h"
#include "framework/Text.h"
#include "resource.h"
#include "resources/Templates.h"
#include "session/ConsoleCommands.h"

fw::Task<void> CRemoteDlg::OnRClickServerInfos(int row) {
    if (row < 0)
        co_return;
    m_editKey = m_keyList->GetItemText(row, 0);
    m_editValue = m_keyList->GetItemText(row, 1);
    // Keys beginning with '*' are the server's own; it refuses to have them set.
    if (m_editKey.isEmpty() || m_editValue.isEmpty() || m_editKey.startsWith('*'))
        co_return;

    int result = IDCANCEL;
    {
        CChangeKeyDlg dialog(m_editKey, m_editValue, this);
        result = dialog.DoModal();
        // Every way out hands key and value back; after Cancel they are what it was given.
        m_editKey = dialog.m_strKeyName;
        m_editValue = dialog.m_strNewValue;
    }
    if (result != IDOK)
        co_return;

    if (!UpdateData(true))
        co_return;
    m_strCommand = ChangeKeyCommand(m_editKey, m_editValue, m_session.Type());
    UpdateData(false);
    co_await OnSend();
}

fw::Task<void> CRemoteDlg::OnDblClkServerInfos(int row) {
    co_await OnRClickServerInfos(row);
}

void CRemoteDlg::OnRClickPlayers(int row, QPoint point) {
    if (row < 0)
        return;
    m_kickTarget = m_playerList->GetItemText(row, 0);

    QPoint where = m_playerList->viewport()->mapToGlobal(point);
    bool kick = false;
    {
        QMenu menu(this);
        menu.setTitle(fw::ToWidget(kPlayerMenu.title));
        QAction* item = menu.addAction(fw::ToWidget(kPlayerMenu.item.text));
        kick = fw::PopupMenu(menu, where) == item;
    }
    // The command arrives once the menu has gone, like any other, not from inside the click.
    if (kick) {
        QMetaObject::invokeMethod(
            this, [this] { static_cast<void>(OnKick()); }, Qt::QueuedConnection);
    }
}

fw::Task<void> CRemoteDlg::OnKick() {
    if (m_playerList->GetItemCount() == 0)
        co_return;

    // The target is a name, matched only now: a refresh while the menu was open may have moved or
    // removed its row. Of equal names the first record wins.
    CQServer& server = m_session.Server();
    int target = -1;
    for (int i = 0; i < kPlayerTableSize && i < m_playerList->GetItemCount(); ++i) {
        if (m_kickTarget == CleanPlayerName(server.players[i].name)) {
            target = i;
            break;
        }
    }
    if (target < 0)
        co_return;

    SetDlgItemText(IDC_RCON_COMMAND,
                   KickCommand(server.players[target], m_kickTarget, m_session.Type()));
    co_await OnSend();
}
