// SPDX-License-Identifier: GPL-3.0-or-later
// A real DarkPlaces server, refreshed, asked for "status" over secure rcon and for its console
// variables: in the window, with the longest stall of its event loop during each, through the
// library alone, and through kestrun-query as a process. Between two requests it waits out the
// server's flood blocks, so that no figure holds the window's own pacing. Prints each repetition
// and the medians.
//   kestrun-darkplaces-bench [-platform offscreen] PORT PASSWORD KESTRUN_QUERY [REPETITIONS]
// bench/darkplaces.sh starts Nexuiz's server on 127.0.0.1 and runs this against it.
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include "CRemoteApp.h"
#include "CRemoteDlg.h"
#include "EventLoopStall.h"
#include "SecretStore.h"
#include "framework/MessageBox.h"
#include "kestrun/CQServer.h"
#include "resources/resource.h"
#include "views/ReportView.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Longer than the server's blocks (a second for status, half a second for a challenge).
constexpr auto kPause = 1200ms;

void Pause() {
    QElapsedTimer pause;
    pause.start();
    while (pause.elapsed() < std::chrono::milliseconds(kPause).count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void Report(const char* name, const std::vector<double>& values) {
    std::printf("%-44s", name);
    for (double value : values)
        std::printf(" %.1f", value);
    std::printf("  median %.1f\n", Median(values));
}

double Ms(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

fw::Task<int> RconAlone(CRemoteDlg& dlg, bool& answered) {
    ServerSession::Reply reply =
        co_await dlg.findChild<ServerSession*>(QLatin1String(ServerSession::kObjectName))
            ->Rcon("status");
    answered = reply.answered && reply.text.contains("players:");
    co_return 0;
}

// kestrun-query's wall time, from the start of the process to its end; -1 when it failed.
double QueryMs(const QString& program, const QStringList& arguments, const QString& password) {
    QProcess process;
    QProcessEnvironment environment;
    environment.insert("KESTRUN_RCON_PASSWORD", password);
    process.setProcessEnvironment(environment);
    Clock::time_point start = Clock::now();
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return -1;
    return Ms(Clock::now() - start);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QStringList arguments = application.arguments();
    if (arguments.size() < 4) {
        std::fprintf(stderr, "usage: kestrun-darkplaces-bench [-platform offscreen] PORT PASSWORD "
                             "KESTRUN_QUERY [REPETITIONS]\n");
        return 2;
    }
    const QByteArray port = arguments[1].toLatin1();
    const QByteArray password = arguments[2].toLatin1();
    const QString query = arguments[3];
    const int repetitions = arguments.size() > 4 ? std::max(1, arguments[4].toInt()) : 9;

    QTemporaryDir dir;
    MemorySecretStore secrets;
    CRemoteApp app(dir.filePath(QStringLiteral("Kestrun.INI")), secrets);
    CRemoteDlg* dlg = app.CreateMainWindow();
    dlg->Initialize();
    dlg->show();
    QStringList messages;
    fw::SetMessageBoxHook([&](const fw::ShownMessageBox& box) { messages << box.text; });
    dlg->findChild<QComboBox*>(QLatin1String(IDC_SERVER_ADDRESS))
        ->setEditText(QString::fromLatin1("127.0.0.1:" + port + ":DP:" + password));

    std::vector<double> refresh, refreshStall, rcon, rconStall, send, sendStall, cvars, cvarsStall;
    for (int i = 0; i < repetitions; ++i) {
        Pause();
        Stall stall = MeasureStall(dlg->OnGetPublicStats());
        if (dlg->findChild<ReportView*>(QLatin1String(IDC_PLAYERS))->model()->rowCount() == 0)
            std::printf("refresh %d showed no players\n", i);
        refresh.push_back(stall.totalMs);
        refreshStall.push_back(stall.worstMs);

        Pause();
        bool answered = false;
        stall = MeasureStall(RconAlone(*dlg, answered));
        if (!answered)
            std::printf("rcon %d got no status listing\n", i);
        rcon.push_back(stall.totalMs);
        rconStall.push_back(stall.worstMs);

        Pause();
        stall = MeasureStall(dlg->OnRconStatus());
        send.push_back(stall.totalMs);
        sendStall.push_back(stall.worstMs);

        Pause();
        stall = MeasureStall(dlg->OnGetConsoleVars());
        const int listed =
            dlg->findChild<ReportView*>(QLatin1String(IDC_SERVER_INFOS))->model()->rowCount();
        if (listed < 2000)
            std::printf("console variables %d: %d listed\n", i, listed);
        cvars.push_back(stall.totalMs);
        cvarsStall.push_back(stall.worstMs);
    }
    std::printf("Window, ms (%d repetitions):\n", repetitions);
    Report("  refresh (Get Public Stats)", refresh);
    Report("    its worst event-loop stall", refreshStall);
    Report("  secure rcon status, request to whole reply", rcon);
    Report("    its worst event-loop stall", rconStall);
    Report("  rcon Status button (rcon, console, refresh)", send);
    Report("    its worst event-loop stall", sendStall);
    Report("  Get Console Variables (2,221, about 190 KB)", cvars);
    Report("    its worst event-loop stall", cvarsStall);

    static CQServer handle(4, "127.0.0.1", static_cast<unsigned short>(port.toUInt()),
                           password.constData());
    std::vector<double> status, secure;
    for (int i = 0; i < repetitions; ++i) {
        Pause();
        Clock::time_point start = Clock::now();
        if (handle.get_status() == nullptr)
            std::printf("library status %d got no reply\n", i);
        status.push_back(Ms(Clock::now() - start));
        Pause();
        start = Clock::now();
        if (handle.rcon("status") == nullptr)
            std::printf("library rcon %d got no reply\n", i);
        secure.push_back(Ms(Clock::now() - start));
    }
    std::printf("Library, ms:\n");
    Report("  get_status()", status);
    Report("  rcon(\"status\"), request to whole reply", secure);

    const QString address = "127.0.0.1:" + QString::fromLatin1(port);
    std::vector<double> queryStatus, queryRcon;
    for (int i = 0; i < repetitions; ++i) {
        Pause();
        queryStatus.push_back(QueryMs(query, {"--type", "dp", address, "status"}, {}));
        Pause();
        queryRcon.push_back(QueryMs(query, {"--type", "dp", address, "rcon", "status"},
                                    QString::fromLatin1(password)));
    }
    std::printf("kestrun-query, ms from start to exit:\n");
    Report("  --type dp status", queryStatus);
    Report("  --type dp rcon status", queryRcon);

    fw::SetMessageBoxHook({});
    for (const QString& message : messages)
        std::printf("message box: %s\n", qPrintable(message));
    return messages.isEmpty() ? 0 : 1;
}
