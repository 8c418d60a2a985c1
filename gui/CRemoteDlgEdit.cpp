// SPDX-License-Identifier: GPL-3.0-or-later
// Server key editing and player kick: clicks in the two lists turned into console commands, for
// the server the list was filled from and no other.
#include "CRemoteDlg.h"

#include <QMenu>
#include <QMetaObject>

#include "CChangeKeyDlg.h"
#include "binding/ServerBinding.h"
#include "framework/PopupMenu.h"
#include "resources/Resources.h"
#include "session/ConsoleCommands.h"
#include "views/ReportView.h"

fw::Task<void> CRemoteDlg::OnRClickServerInfos(int row) {
    // While an exchange runs, nothing starts another.
    if (row < 0 || Busy())
        co_return;
    const int keyRow = m_status.KeyFilter().mapToSource(m_status.KeyFilter().index(row, 0)).row();
    if (keyRow < 0 || keyRow >= m_status.Keys().Count())
        co_return; // a notice, not a key
    const ServerIdentity server = m_status.Keys().Source();
    m_editKey = m_status.Keys().At(keyRow).key;
    m_editValue = m_status.Keys().At(keyRow).value;
    // Keys beginning with '*' are the server's own; it refuses to have them set.
    if (m_editKey.isEmpty() || m_editValue.isEmpty() || m_editKey.startsWith('*'))
        co_return;

    int result = QDialog::Rejected;
    {
        CChangeKeyDlg dialog(m_editKey, m_editValue, this);
        result = dialog.DoModal();
        // Every way out hands key and value back; after Cancel they are what it was given.
        m_editKey = dialog.m_strKeyName;
        m_editValue = dialog.m_strNewValue;
    }
    if (result != QDialog::Accepted)
        co_return;
    // The list may have emptied while the dialog was open; an exchange begun meanwhile only makes
    // the command wait its turn.
    if (m_status.Keys().Source().isEmpty() || !m_binding->StillNamed(server))
        co_return;
    if (QByteArray problem = ChangeKeyProblem(m_editValue, m_session.Type()); !problem.isEmpty()) {
        ReportError(problem);
        co_return;
    }

    // The list stays on what the user was looking at, so that the new value can be seen.
    const AfterSend after = m_status.Keys().Shows() == KeyListModel::Content::ConsoleVariables
                                ? AfterSend::ListVariables
                                : AfterSend::Refresh;
    co_await SendCommand(ChangeKeyCommand(m_editKey, m_editValue, m_session.Type()), after);
}

fw::Task<void> CRemoteDlg::OnDblClkServerInfos(int row) {
    co_await OnRClickServerInfos(row);
}

void CRemoteDlg::OnRClickPlayers(int row, QPoint point) {
    if (row < 0 || Busy())
        return;
    const int playerRow =
        m_status.PlayerOrder().mapToSource(m_status.PlayerOrder().index(row, 0)).row();
    if (playerRow < 0 || playerRow >= m_status.Players().Count())
        return;
    // The row's own player: names can clean alike, and cleaning a shown name again can change it.
    m_kickPlayer = m_status.Players().At(playerRow);
    m_kickTarget = m_kickPlayer.name;
    const ServerIdentity server = m_status.Players().Source();

    QPoint where = m_playerList->viewport()->mapToGlobal(point);
    std::function<void()> then;
    {
        QMenu menu(this);
        menu.setTitle(QString::fromLatin1(kPlayerMenu.title));
        QAction* item = menu.addAction(QString::fromLatin1(kPlayerMenu.item.text));
        QHash<QAction*, std::function<void()>> more = AddPlayerActions(menu);
        QAction* chosen = fw::PopupMenu(menu, where);
        if (chosen && chosen == item)
            then = [this] { static_cast<void>(OnKick()); };
        else if (chosen)
            then = more.value(chosen);
    }
    // The command arrives once the menu has gone, like any other, not from inside the click; and
    // only for the server the list still shows.
    if (then && m_binding->StillNamed(server) && m_status.Players().Source().sameServer(server))
        QMetaObject::invokeMethod(this, then, Qt::QueuedConnection);
}

bool CRemoteDlg::KickPlayerListed() const {
    // By user id on QuakeWorld (names can repeat), by the name as sent elsewhere (which is what
    // those servers know him by).
    const bool byUserid = kestrun::core::namesPlayersByUserid(m_status.Players().Source().type);
    for (int row = 0; row < m_status.Players().Count(); ++row) {
        const ServerSession::Player& player = m_status.Players().At(row).player;
        if (byUserid ? player.userid == m_kickPlayer.player.userid
                     : player.name == m_kickPlayer.player.name)
            return true;
    }
    return false;
}

fw::Task<void> CRemoteDlg::OnKick() {
    // Nothing to kick when the list has emptied: the controls name another server now.
    // An exchange begun since the menu closed only makes the kick wait its turn.
    if (m_kickPlayer.player.record < 0 || m_status.Players().Source().isEmpty())
        co_return;

    // A refresh while the menu was open may have moved or removed the row.
    if (!KickPlayerListed()) {
        ReportError("The player \"" + m_kickTarget + "\" has left the server; nobody was kicked.");
        co_return;
    }

    co_await SendCommand(KickCommand(m_kickPlayer.player.userid, m_kickPlayer.player.name,
                                     m_status.Players().Source().type));
}
