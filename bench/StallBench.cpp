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
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include "CRemoteApp.h"
#include "CRemoteDlg.h"
#include "SecretStore.h"
#include "framework/MessageBox.h"
#include "framework/Worker.h"
#include "kestrun/testserver/TestServer.h"
#include "resource.h"

namespace ts = kestrun::testserver;

namespace {

struct Case {
    const char* name;
    const char* type; // the entry's type code
    bool rcon;
};

// The longest time the event loop went without running the timer while `task` ran, in ms.
double WorstStall(fw::Task<void> task) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 worst = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        qint64 now = clock.nsecsElapsed();
        worst = std::max(worst, now - last);
        last = now;
    });
    tick.start(1);
    fw::Wait(std::move(task));
    worst = std::max(worst, clock.nsecsElapsed() - last);
    return static_cast<double>(worst) / 1e6;
}

fw::Task<void> Run(CRemoteDlg& dlg, const Case& which) {
    if (which.rcon)
        co_await dlg.OnRconStatus();
    else
        co_await dlg.OnGetPublicStats();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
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
    const QByteArray port = QByteArray::number(server.port());
    for (const Case& which : cases) {
        std::vector<double> stalls;
        for (int i = 0; i < repetitions; ++i) {
            dlg->SetDlgItemText(IDC_SERVER_ADDRESS, "127.0.0.1:" + port + ":" + which.type + ":pw");
            dlg->SetDlgItemText(IDC_RCON_PASSWORD, "pw");
            server.clearRequests();
            stalls.push_back(WorstStall(Run(*dlg, which)));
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
