// SPDX-License-Identifier: GPL-3.0-or-later
// How long the window's event loop stands still while an exchange waits for a server that never
// answers: the longest gap between two ticks of a 1-ms timer, from the click until the handler
// has ended (its message box included, answered at once), for a refresh, an auto-detection and an
// rcon command, each with the program's own 2-second reply time-out. Prints every repetition's
// worst gap and the median per case.
//   kestrun-stall-bench [-platform offscreen] [REPETITIONS]
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>

#include "CRemoteApp.h"
#include "CRemoteDlg.h"
#include "EventLoopStall.h"
#include "SecretStore.h"
#include "base/Worker.h"
#include "framework/MessageBox.h"
#include "kestrun/testserver/TestServer.h"
#include "resources/resource.h"

namespace ts = kestrun::testserver;

namespace {

struct Case {
    const char* name;
    const char* type; // the entry's type code
    bool rcon;
};

fw::Task<void> Run(CRemoteDlg& dlg, const Case& which) {
    if (which.rcon)
        co_await dlg.OnRconStatus();
    else
        co_await dlg.OnGetPublicStats();
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    int repetitions = 5;
    if (application.arguments().size() > 1)
        repetitions = std::max(1, application.arguments().last().toInt());

    ts::TestServer server(ts::demoConfig(ts::Game::Quake3));
    ts::Faults silent;
    silent.silent = true;
    server.setFaults(silent);
    QTemporaryDir dir;
    MemorySecretStore secrets;
    CRemoteApp app(dir.filePath(QStringLiteral("Kestrun.INI")), secrets);
    CRemoteDlg* dlg = app.CreateMainWindow();
    dlg->Initialize();
    dlg->show();
    fw::SetMessageBoxHook([](const fw::ShownMessageBox&) {});

    const Case cases[] = {{"refresh of a silent server", "Q3", false},
                          {"auto-detect of a silent port", "??", false},
                          {"rcon to a silent server", "Q3", true}};
    const QString port = QString::number(server.port());
    for (const Case& which : cases) {
        std::vector<double> stalls;
        for (int i = 0; i < repetitions; ++i) {
            dlg->findChild<QComboBox*>(QLatin1String(IDC_SERVER_ADDRESS))
                ->setEditText("127.0.0.1:" + port + ":" + which.type + ":pw");
            dlg->findChild<QLineEdit*>(QLatin1String(IDC_RCON_PASSWORD))
                ->setText(QStringLiteral("pw"));
            server.clearRequests();
            stalls.push_back(MeasureStall(Run(*dlg, which)).worstMs);
        }
        std::printf("%-30s worst stall ms:", which.name);
        for (double stall : stalls)
            std::printf(" %.2f", stall);
        std::printf("  median %.2f  (requests of the last: %zu)\n", Median(stalls),
                    server.requests().size());
    }
    fw::SetMessageBoxHook({});
    return 0;
}
