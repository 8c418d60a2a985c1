// SPDX-License-Identifier: GPL-3.0-or-later
// How long the window's event loop stands still while it watches many servers: the longest gap
// between two ticks of a 1-ms timer, second by second, while the Servers tab shows SERVERS watched
// servers asked every 2 seconds (the shortest interval), one in ten of them silent, so that
// rounds, time-outs, back-off and the list's redrawing all go on at once. Prints each second's
// worst gap, their median and the worst of all.
//   kestrun-watch-stall-bench [-platform offscreen] [SERVERS] [SECONDS]
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include "CRemoteApp.h"
#include "CRemoteDlg.h"
#include "EventLoopStall.h"
#include "SecretStore.h"
#include "kestrun/testserver/TestServer.h"
#include "resources/resource.h"
#include "views/ServersPanel.h"

namespace ts = kestrun::testserver;

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    int count = 200;
    int seconds = 30;
    if (arguments.size() > 2) {
        count = std::max(1, arguments[arguments.size() - 2].toInt());
        seconds = std::max(1, arguments.last().toInt());
    }

    std::vector<std::unique_ptr<ts::TestServer>> servers;
    QTemporaryDir dir;
    MemorySecretStore secrets;
    CRemoteApp app(dir.filePath(QStringLiteral("Kestrun.INI")), secrets);
    Settings settings;
    ts::Faults silent;
    silent.silent = true;
    for (int i = 0; i < count; ++i) {
        servers.push_back(std::make_unique<ts::TestServer>(ts::demoConfig(ts::Game::Quake3)));
        if (i % 10 == 9)
            servers.back()->setFaults(silent);
        settings.watch.servers.append(
            {"127.0.0.1:" + QByteArray::number(servers.back()->port()) + ":Q3", {}, {}, {}});
    }
    settings.watch.interval = 2;
    app.SetSettings(settings);
    CRemoteDlg* dlg = app.CreateMainWindow();
    dlg->Initialize();
    dlg->resize(1200, 800);
    dlg->show();
    QWidget* serversPanel = dlg->findChild<QWidget*>(QLatin1String(IDC_SERVERS_PANEL));
    dlg->findChild<QTabWidget*>(QLatin1String(IDC_MAIN_TABS))->setCurrentWidget(serversPanel);

    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    std::vector<double> worstPerSecond(static_cast<std::size_t>(seconds), 0.0);
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const auto second = static_cast<std::size_t>(now / 1000000000);
        if (second < worstPerSecond.size())
            worstPerSecond[second] = std::max(worstPerSecond[second], (now - last) / 1e6);
        last = now;
        if (second >= worstPerSecond.size())
            application.quit();
    });
    tick.start(1);
    application.exec();

    std::size_t asked = 0;
    for (const auto& server : servers)
        asked += server->requests().size();
    std::printf("%d watched servers, %d s, every 2 s; worst gap per second (ms):", count, seconds);
    for (double worst : worstPerSecond)
        std::printf(" %.1f", worst);
    std::printf("\nmedian %.2f ms, worst %.2f ms; %zu requests answered or not; %s\n",
                Median(worstPerSecond),
                *std::max_element(worstPerSecond.begin(), worstPerSecond.end()), asked,
                serversPanel->findChild<QLabel*>(QStringLiteral("serversSummary"))
                    ->text()
                    .toUtf8()
                    .constData());
    return 0;
}
