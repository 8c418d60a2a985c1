// The real main window, started as the program starts it, around a settings file in a temporary
// folder and an in-memory secret store; message boxes are answered and recorded.
#pragma once

#include <QByteArray>
#include <QList>
#include <QTemporaryDir>

#include "CRemoteApp.h"
#include "CRemoteDlg.h"
#include "MessageBoxRecorder.h"
#include "SecretStore.h"

namespace fw {
class ReportList;
}

// The texts of one column of a list, top to bottom.
QList<QByteArray> ListColumn(fw::ReportList* list, int column);

struct WindowFixture {
    // Opens the window on these histories; the handle waits `replySeconds` for a reply (the
    // program's 2 seconds would only slow down the cases where nobody answers).
    void Open(const QList<QByteArray>& servers = {}, const QList<QByteArray>& commands = {},
              int autoUpdateTime = 15, unsigned replySeconds = 1);

    QByteArray Text(int id) const { return dlg->GetDlgItemText(id); }
    bool Checked(int id) const { return dlg->IsDlgButtonChecked(id); }
    bool Enabled(int id) const;
    QList<QByteArray> AddressItems() const;
    QList<QByteArray> CommandItems() const;

    QTemporaryDir dir;
    MemorySecretStore secrets;
    CRemoteApp app{dir.filePath(QStringLiteral("Kestrun.INI")), secrets};
    MessageBoxRecorder boxes;
    CRemoteDlg* dlg = nullptr;
};
