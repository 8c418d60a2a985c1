// The remote console: console commands, their replies, the command history and the console
// variables.
#include "CRemoteDlg.h"

void CRemoteDlg::OnSend() {}

void CRemoteDlg::OnRconStatus() {}

int CRemoteDlg::OnGetConsoleVars() {
    return -1;
}

int CRemoteDlg::CompareVarNames(long, long) {
    return 0;
}
