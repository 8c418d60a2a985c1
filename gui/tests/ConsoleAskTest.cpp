// SPDX-License-Identifier: GPL-3.0-or-later
// A command whose reply a view reads (a ban or map listing, rcon status) goes through the window's
// one console: in its turn behind the exchange that runs and the commands waiting, to the server
// the controls name, and shown in the console only when asked to be.
#include <optional>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "WindowFixture.h"
#include "console/RemoteConsole.h"
#include "kestrun/testserver/TestServer.h"
#include "resources/resource.h"

namespace ts = kestrun::testserver;

namespace {

ts::Config Server() {
    ts::Config config;
    config.game = ts::Game::Quake3;
    config.rconPassword = "secret";
    config.keys = {{"mapname", "q3dm17"}, {"sv_maxclients", "12"}};
    config.consoleReplies = {{"listbans", "Ban #1: 10.9.8.7/32\n"}, {"say one", "one\n"}};
    return config;
}

// The rcon commands the server received, in order.
QList<QByteArray> Rcons(const ts::TestServer& server) {
    QList<QByteArray> rcons;
    for (const std::string& request : server.requests()) {
        if (request.rfind("\xff\xff\xff\xffrcon secret ", 0) == 0)
            rcons << QByteArray::fromStdString(request.substr(16, request.size() - 17));
    }
    return rcons;
}

} // namespace

class ConsoleAskTest : public QObject {
    Q_OBJECT
private slots:
    void anAskWaitsItsTurnAndBringsTheReply_data();
    void anAskWaitsItsTurnAndBringsTheReply();
};

void ConsoleAskTest::anAskWaitsItsTurnAndBringsTheReply_data() {
    QTest::addColumn<bool>("busy");  // a refresh and a typed command are under way first
    QTest::addColumn<bool>("shown"); // RemoteConsole::Shown::InConsole
    QTest::addColumn<QByteArray>("then");
    QTest::newRow("idle, not shown") << false << false << QByteArray();
    QTest::newRow("idle, shown") << false << true << QByteArray();
    QTest::newRow("behind an exchange and a command") << true << false << QByteArray();
    QTest::newRow("another server named meanwhile") << true << false << QByteArray("port");
}

void ConsoleAskTest::anAskWaitsItsTurnAndBringsTheReply() {
    QFETCH(bool, busy);
    QFETCH(bool, shown);
    QFETCH(QByteArray, then);
    ts::TestServer server(Server());
    if (busy) {
        ts::Faults slow;
        slow.delay = std::chrono::milliseconds(300);
        server.setFaults(slow);
    }
    WindowFixture window;
    window.Open({"127.0.0.1:" + QByteArray::number(server.port()) + ":Q3:secret"});
    if (busy) {
        window.Find<QPushButton>(IDC_GET_STATS)->click();
        window.Type(IDC_RCON_COMMAND, "say one");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(window.Busy());
    }

    std::optional<std::optional<ServerSession::Reply>> result;
    window.Console()
        ->Ask("listbans", shown ? RemoteConsole::Shown::InConsole : RemoteConsole::Shown::NotShown)
        .then([&](std::optional<ServerSession::Reply> reply) { result = std::move(reply); });
    if (then == "port")
        window.Type(IDC_PORT, "1");
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000);
    window.WaitIdle();

    const QByteArray console = window.Text(IDC_CONSOLE);
    if (then == "port") {
        QVERIFY(!result->has_value());
        QVERIFY(!Rcons(server).contains("listbans"));
        QVERIFY2(console.contains("] listbans (not sent: the controls name another server)"),
                 console.constData());
        return;
    }
    QVERIFY(result->has_value());
    QCOMPARE((*result)->text, QByteArray("Ban #1: 10.9.8.7/32\n"));
    // Behind the command given before it, never in the middle of another exchange.
    QCOMPARE(Rcons(server),
             busy ? (QList<QByteArray>{"say one", "listbans"}) : (QList<QByteArray>{"listbans"}));
    QCOMPARE(console.contains("10.9.8.7"), shown);
    // The status line no longer says a command is on its way.
    QCOMPARE(window.Text(IDC_STATUS), QByteArray("Ready."));
}

QTEST_MAIN(ConsoleAskTest)
#include "ConsoleAskTest.moc"
