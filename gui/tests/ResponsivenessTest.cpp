// SPDX-License-Identifier: GPL-3.0-or-later
// The window never waits on the network: one status request per refresh, the event loop running
// through every exchange, and no second exchange while one runs.
#include <chrono>

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "WindowFixture.h"
#include "framework/WaitCursor.h"
#include "kestrun/testserver/TestServer.h"
#include "resources/resource.h"

namespace ts = kestrun::testserver;

namespace {

const char* const kTypeCodes[] = {"??", "QW", "Q2", "Q3"};

QByteArray Entry(const ts::TestServer& server, const char* type) {
    return "127.0.0.1:" + QByteArray::number(server.port()) + ":" + type + ":secret";
}

} // namespace

class ResponsivenessTest : public QObject {
    Q_OBJECT
private slots:
    void oneStatusRequestPerRefresh_data();
    void oneStatusRequestPerRefresh();
    void eventLoopRunsWhileAnExchangeWaits_data();
    void eventLoopRunsWhileAnExchangeWaits();
    void closedWindowDoesNotGoOnWhenTheReplyComes();
};

void ResponsivenessTest::oneStatusRequestPerRefresh_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<bool>("detect");
    QTest::addColumn<int>("requests");
    for (int game = 1; game <= 3; ++game) {
        QByteArray name = QByteArray("game ") + kTypeCodes[game];
        QTest::newRow(name + ", chosen") << game << false << 1;
        // The probe that answers is the refresh's status; both go out at once, and the first
        // reply ends the wait before the other goes again.
        QTest::newRow(name + ", detected") << game << true << 2;
    }
}

void ResponsivenessTest::oneStatusRequestPerRefresh() {
    QFETCH(int, game);
    QFETCH(bool, detect);
    QFETCH(int, requests);
    ts::Config config = ts::demoConfig(static_cast<ts::Game>(game));
    config.players = ts::generatePlayers(5);
    ts::TestServer server(config);
    WindowFixture window;
    window.Open();
    window.SetText(IDC_SERVER_ADDRESS, Entry(server, kTypeCodes[detect ? 0 : game]));

    window.Click(IDC_GET_STATS);
    QVERIFY(window.boxes.shown.isEmpty());
    QVERIFY(server.waitForRequests(std::size_t(requests), std::chrono::seconds(2)));
    QCOMPARE(int(server.requests().size()), requests);
    QCOMPARE(window.Rows(IDC_PLAYERS), 5);
    QCOMPARE(window.Rows(IDC_SERVER_INFOS), int(config.keys.size()));
    QCOMPARE(window.Session().Server().get_type(), game);
}

void ResponsivenessTest::eventLoopRunsWhileAnExchangeWaits_data() {
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("button");
    // Those of one click: an unanswered status request goes out again once in the one-second
    // wait, an rcon command never.
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("message");
    QTest::newRow("refresh") << QByteArray("Q3") << QByteArray(IDC_GET_STATS) << 2
                             << "Server did not respond.";
    QTest::newRow("auto-detect") << QByteArray("??") << QByteArray(IDC_GET_STATS) << 4
                                 << "Unable to auto-detect server type.";
    QTest::newRow("rcon") << QByteArray("Q3") << QByteArray(IDC_RCON_STATUS) << 1
                          << "Server did not respond.";
}

// Against a server that never answers: while the exchange waits out its time-out, a zero-time
// timer keeps firing, the window is busy, a second click, the menu's key and the auto-update ticks
// start nothing, and the one failure is told once.
void ResponsivenessTest::eventLoopRunsWhileAnExchangeWaits() {
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, button);
    QFETCH(int, requests);
    QFETCH(QString, message);
    ts::TestServer server(ts::demoConfig(ts::Game::Quake3));
    server.setFaults(ts::silence());
    WindowFixture window;
    if (type == "??") { // a remembered one would be detected before the window shows
        window.Open();
        window.SetText(IDC_SERVER_ADDRESS, Entry(server, type.constData()));
    } else {
        window.Open({Entry(server, type.constData())});
    }
    CRemoteDlg& dlg = *window.dlg;

    int spins = 0;
    QTimer spin;
    QObject::connect(&spin, &QTimer::timeout, [&] { spins += window.Busy() ? 1 : 0; });
    spin.start(0);
    window.boxes.whileOpen = [&] { dlg.KillTimer(AUTO_UPDATE_TIMER); };

    auto* pressed = window.Find<QPushButton>(button.constData());
    QTest::mouseClick(pressed, Qt::LeftButton);
    QVERIFY(window.Busy());
    dlg.SetTimer(AUTO_UPDATE_TIMER, 1);
    QTest::qWait(100);
    // What would start a second exchange waits, disabled, for the first to end; a console command
    // is taken and waits its turn, and one behind a command that got no reply never goes.
    auto* menuRefresh = dlg.findChild<QAction*>(QLatin1String(ID_GET_STATS));
    QVERIFY(menuRefresh != nullptr);
    QVERIFY(!window.Enabled(IDC_GET_STATS) && !menuRefresh->isEnabled());
    QVERIFY(window.Enabled(IDC_SEND) && window.Enabled(IDC_RCON_STATUS));
    QTest::mouseClick(pressed, Qt::LeftButton);
    menuRefresh->trigger();
    window.WaitIdle();

    QVERIFY2(spins > 10, qPrintable(QString::number(spins)));
    QCOMPARE(int(server.requests().size()), requests);
    QCOMPARE(window.boxes.Texts(), QStringList{message});
    QCOMPARE(window.Text(IDC_STATUS),
             "No reply from 127.0.0.1:" + QByteArray::number(server.port()) + " within 1 s");
    QVERIFY(pressed->isEnabled() && window.Enabled(IDC_SEND) && menuRefresh->isEnabled());
}

// Whatever waits for a reply when the window closes ends there: the late answer shows nothing and
// changes nothing, and the wait cursor is gone.
void ResponsivenessTest::closedWindowDoesNotGoOnWhenTheReplyComes() {
    ts::TestServer server(ts::demoConfig(ts::Game::Quake3));
    ts::Faults slow;
    slow.delay = std::chrono::milliseconds(300);
    server.setFaults(slow);
    WindowFixture window;
    window.Open({Entry(server, "Q3")});
    QTest::mouseClick(window.Widget(IDC_GET_STATS), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !server.requests().empty(); }, kHandlerLimitMs));

    window.dlg->close();
    QVERIFY(!window.dlg->isVisible());
    window.WaitIdle();
    QTest::qWait(50);
    QVERIFY(window.boxes.shown.isEmpty());
    QCOMPARE(window.Rows(IDC_PLAYERS), 0);
    QCOMPARE(window.Text(IDC_STATUS), QByteArray("Getting server infos..."));
    QCOMPARE(fw::WaitCursorDepth(), 0);
}

QTEST_MAIN(ResponsivenessTest)
#include "ResponsivenessTest.moc"
