// Server key editing and player kick: clicks in the two lists turned into console commands.
#include "CRemoteDlg.h"

#include <QMenu>
#include <QMetaObject>

#include "CChangeKeyDlg.h"
#include "framework/ReportList.h"
#include "framework/Text.h"
#include "resource.h"
#include "resources/Templates.h"

void CRemoteDlg::OnRClickServerInfos(int row) {
    if (row < 0)
        return;
    m_editKey = m_keyList->GetItemText(row, 0);
    m_editValue = m_keyList->GetItemText(row, 1);
    // Keys beginning with '*' are the server's own; it refuses to have them set.
    if (m_editKey.isEmpty() || m_editValue.isEmpty() || m_editKey.startsWith('*'))
        return;

    CChangeKeyDlg dialog;
    if (dialog.DoModal() != IDOK)
        return;

    if (!UpdateData(true))
        return;
    // Keys and values go out as they are: the operator sees and types the exact text.
    if (m_editKey == "mapname")
        m_strCommand = "map " + m_editValue;
    else if (m_server.get_type() == 1)
        m_strCommand = m_editKey + " \"" + m_editValue + "\"";
    else
        m_strCommand = "set " + m_editKey + " \"" + m_editValue + "\"";
    UpdateData(false);
    OnSend();
}

void CRemoteDlg::OnDblClkServerInfos(int row) {
    OnRClickServerInfos(row);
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
        kick = menu.exec(where) == item;
    }
    // The command arrives once the menu has gone, like any other, not from inside the click.
    if (kick)
        QMetaObject::invokeMethod(this, &CRemoteDlg::OnKick, Qt::QueuedConnection);
}

void CRemoteDlg::OnKick() {
    if (m_playerList->GetItemCount() == 0)
        return;

    // The target is a name, matched only now: a refresh while the menu was open may have moved or
    // removed its row. Of equal names the first record wins.
    int target = -1;
    for (int i = 0; i < 64 && i < m_playerList->GetItemCount(); ++i) {
        if (m_kickTarget == CleanPlayerName(m_server.players[i].name)) {
            target = i;
            break;
        }
    }
    if (target < 0)
        return;

    // QuakeWorld kicks by user id. The others take the name as one argument only when it is
    // quoted; unquoted, a name with a blank would go out as several words.
    QByteArray argument = m_server.get_type() == 1
                              ? QByteArray::number(m_server.players[target].userid)
                              : '"' + m_kickTarget + '"';
    SetDlgItemText(IDC_RCON_COMMAND, "kick " + argument);
    OnSend();
}
