// SPDX-License-Identifier: GPL-3.0-or-later
// What one "Get Public Stats" costs in the window, next to the library's one status query alone
// against the same server in the same run: the difference is the window's own share (the trips to
// the worker thread and back, list refill, names, sort, label, history). The session would keep
// the requests within ioquake3's rate limit (eight at once, then one every 1.1 s), and measure
// that: it forgets them before each refresh, which costs it nothing to speak of.
// Run: kestrun-window-bench -median 9 -platform offscreen
#include <string>

#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>

#include "CRemoteApp.h"
#include "CRemoteDlg.h"
#include "SecretStore.h"
#include "base/Worker.h"
#include "kestrun/testserver/TestServer.h"
#include "resources/resource.h"
#include "views/ReportView.h"

namespace ts = kestrun::testserver;

namespace {

// 64 players whose names all carry colour codes, as on a busy Quake 3 server.
ts::Config BigServer() {
    ts::Config config = ts::demoConfig(ts::Game::Quake3);
    config.players = ts::generatePlayers(64);
    // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on a literal + std::string.
    for (std::size_t i = 0; i < config.players.size(); ++i) {
        std::string& name = config.players[i].name;
        name = std::string("^").append(std::to_string(1 + i % 7));
        name.append("Play^7er ^3").append(std::to_string(i + 1));
    }
    while (config.keys.size() < 31)
        config.keys.push_back(
            {std::string("key").append(std::to_string(config.keys.size())), "value"});
    return config;
}

} // namespace

class WindowBench : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        app_ = std::make_unique<CRemoteApp>(dir_.filePath("Kestrun.INI"), secrets_);
        dlg_ = app_->CreateMainWindow();
        dlg_->Initialize();
        dlg_->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg_));
        dlg_->findChild<QComboBox*>(QLatin1String(IDC_SERVER_ADDRESS))
            ->setEditText(QStringLiteral("127.0.0.1:%1:Q3:secret").arg(server_.port()));
    }

    void getPublicStats() {
        QBENCHMARK {
            Refresh();
        }
        QCOMPARE(dlg_->findChild<ReportView*>(QLatin1String(IDC_PLAYERS))->model()->rowCount(), 64);
        QCOMPARE(dlg_->findChild<ReportView*>(QLatin1String(IDC_SERVER_INFOS))->model()->rowCount(),
                 31);
    }

    // The same when every player's ping changes from one reply to the next, as on a live server:
    // every row is drawn again. The server's configuration is set between the queries.
    void getPublicStatsEveryPingChanged() {
        const ts::Config still = server_.config();
        ts::Config moved = still;
        for (ts::Player& player : moved.players)
            player.ping += 1;
        bool flip = false;
        QBENCHMARK {
            server_.setConfig((flip = !flip) ? moved : still);
            Refresh();
        }
        server_.setConfig(still);
    }

    // The same, and the two lists drawn afresh, so that the names' colours are paid for too, in a
    // window tall enough to show most rows.
    void getPublicStatsAndDraw() {
        dlg_->resize(1280, 1600);
        QBENCHMARK {
            Refresh();
            dlg_->findChild<ReportView*>(QLatin1String(IDC_PLAYERS))->viewport()->repaint();
            dlg_->findChild<ReportView*>(QLatin1String(IDC_SERVER_INFOS))->viewport()->repaint();
        }
    }

    void libraryQueriesAlone() {
        CQServer handle(3, "127.0.0.1", server_.port(), "secret");
        QBENCHMARK {
            handle.get_status();
        }
        QCOMPARE(QByteArray(handle.players[63].name).isEmpty(), false);
    }

private:
    void Refresh() {
        dlg_->findChild<ServerSession*>(QLatin1String(ServerSession::kObjectName))->ForgetPacing();
        QCOMPARE(fw::Wait(dlg_->OnGetPublicStats()), 0);
    }

    ts::TestServer server_{BigServer()};
    QTemporaryDir dir_;
    MemorySecretStore secrets_;
    std::unique_ptr<CRemoteApp> app_;
    CRemoteDlg* dlg_ = nullptr;
};

QTEST_MAIN(WindowBench)
#include "WindowBench.moc"
