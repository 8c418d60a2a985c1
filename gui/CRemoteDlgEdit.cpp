// Server key editing and player kick: clicks in the two lists turned into console commands.
#include "CRemoteDlg.h"

void CRemoteDlg::OnRClickServerInfos(int) {}

void CRemoteDlg::OnDblClkServerInfos(int row) {
    OnRClickServerInfos(row);
}

void CRemoteDlg::OnRClickPlayers(int, QPoint) {}

void CRemoteDlg::OnKick() {}
