// The real main window, started as the program starts it, around a settings file in a temporary
// folder and an in-memory secret store; message boxes are answered and recorded.
#pragma once

#include <type_traits>

#include <QByteArray>
#include <QList>
#include <QTemporaryDir>
#include <QTest>

#include "CRemoteApp.h"
#include "CRemoteDlg.h"
#include "MessageBoxRecorder.h"
#include "SecretStore.h"
#include "framework/Task.h"

namespace fw {
class ReportList;
}

// How long a test waits for a handler at most: longer than any exchange's time-outs together.
inline constexpr int kHandlerLimitMs = 20000;

// The texts of one column of a list, top to bottom.
QList<QByteArray> ListColumn(fw::ReportList* list, int column);

// Runs the event loop until a handler has ended (bounded) and returns its result.
template <typename T>
T Await(fw::Task<T> task) {
    if (!QTest::qWaitFor([&] { return task.Done(); }, kHandlerLimitMs)) {
        QTest::qFail("the handler did not end", __FILE__, __LINE__);
        if constexpr (!std::is_void_v<T>)
            return T{};
        else
            return;
    }
    return task.Result();
}

struct WindowFixture {
    // Opens the window on these histories; the handle waits `replySeconds` for a reply (the
    // program's 2 seconds would only slow down the cases where nobody answers).
    void Open(const QList<QByteArray>& servers = {}, const QList<QByteArray>& commands = {},
              int autoUpdateTime = 15, unsigned replySeconds = 1);

    // Runs the event loop until no handler waits for the network any more (bounded), calls that
    // were queued first included.
    void WaitIdle() const;
    // Clicks a button as the program would, then waits until what it started has ended.
    void Click(int id) const;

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
