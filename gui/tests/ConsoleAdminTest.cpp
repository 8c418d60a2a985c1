// SPDX-License-Identifier: GPL-3.0-or-later
// The console's record and helpers against a test server: the command log of every command that
// goes out (typed, a kick, a view's question), its folder from the console's menu.
#include <filesystem>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>

#include "ModalAnswers.h"
#include "RconRequests.h"
#include "WindowFixture.h"
#include "console/RemoteConsole.h"
#include "kestrun/testserver/TestServer.h"
#include "resources/resource.h"
#include "views/Console.h"

namespace ts = kestrun::testserver;

namespace {

const char* const kTypeCodes[] = {"", "QW", "Q2", "Q3", "DP"};

ts::Config Server(ts::Game game) {
    ts::Config config;
    config.game = game;
    config.rconPassword = kTestPassword;
    config.keys = {{"mapname", "q3dm17"}, {"maxclients", "8"}};
    ts::Player bob;
    bob.name = "Bob";
    bob.userid = 7;
    config.players = {bob};
    config.consoleReplies = {{"say secret", "console: secret\nsecond line\n"},
                             {"status", "map: q3dm17\n"}};
    return config;
}

void Open(WindowFixture& window, const ts::TestServer& server, ts::Game game) {
    window.Open({"127.0.0.1:" + QByteArray::number(server.port()) + ":" + kTypeCodes[int(game)] +
                 ":" + kTestPassword});
}

QString LogFolder(const WindowFixture& window) {
    return window.dir.filePath(QStringLiteral("state/kestrun"));
}

// The server's log with each entry's time as "TIME".
QByteArray Log(const WindowFixture& window, const ts::TestServer& server) {
    QFile file(LogFolder(window) + "/127.0.0.1_" + QString::number(server.port()) + ".log");
    if (!file.open(QIODevice::ReadOnly))
        return "(no log)";
    static const QRegularExpression time(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d{4} "),
        QRegularExpression::MultilineOption);
    return QString::fromLatin1(file.readAll()).replace(time, QStringLiteral("TIME ")).toLatin1();
}

// Runs the console pane's context menu and chooses `item`; returns the items it showed.
QStringList ChooseFromConsoleMenu(Console* console, const QString& item) {
    QStringList items;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        for (QAction* action : menu->actions()) {
            items << action->text();
            if (action->text() == item)
                action->trigger();
        }
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            console->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(console->viewport(), &event);
    return items;
}

// Receives what the desktop would open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void Open(const QUrl& url) { opened << url; }
};

} // namespace

class ConsoleAdminTest : public QObject {
    Q_OBJECT
private slots:
    void logHoldsEachCommandWithoutThePassword_data();
    void logHoldsEachCommandWithoutThePassword();
    void logThatCannotBeWrittenIsToldOnce();
    void consoleMenuOpensTheLogFolder();
};

void ConsoleAdminTest::logHoldsEachCommandWithoutThePassword_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QByteArray>("how"); // "typed", "kick", "asked"
    QTest::addColumn<QByteArray>("entry");
    QTest::newRow("Quake 3, typed, the password in command and reply")
        << 3 << QByteArray("typed")
        << QByteArray("TIME say ********\n    console: ********\n    second line\n");
    QTest::newRow("DarkPlaces, typed, signed rcon")
        << 4 << QByteArray("typed")
        << QByteArray("TIME say ********\n    console: ********\n    second line\n");
    QTest::newRow("Quake 3, a kick")
        << 3 << QByteArray("kick") << QByteArray("TIME kick \"Bob\"\n");
    QTest::newRow("QuakeWorld, a kick by user id")
        << 1 << QByteArray("kick") << QByteArray("TIME kick 7\n");
    QTest::newRow("Quake 3, asked for a view, not shown")
        << 3 << QByteArray("asked") << QByteArray("TIME status\n    map: q3dm17\n");
}

void ConsoleAdminTest::logHoldsEachCommandWithoutThePassword() {
    QFETCH(int, game);
    QFETCH(QByteArray, how);
    QFETCH(QByteArray, entry);
    ts::TestServer server(Server(static_cast<ts::Game>(game)));
    WindowFixture window;
    Open(window, server, static_cast<ts::Game>(game));
    if (how == "typed") {
        window.SetText(IDC_RCON_COMMAND, "say secret");
        window.Click(IDC_SEND);
    } else if (how == "kick") {
        window.Click(IDC_GET_STATS);
        MenuAnswer menu([](QMenu& shown) {
            for (QAction* action : shown.actions())
                if (action->text() == "Kick!")
                    QTest::mouseClick(&shown, Qt::LeftButton, {},
                                      shown.actionGeometry(action).center());
        });
        window.RightClickRow(IDC_PLAYERS, 0);
        window.WaitIdle();
        QCOMPARE(menu.opened, 1);
    } else {
        const std::optional<ServerSession::Reply> reply =
            Await(window.Console()->Ask("status", RemoteConsole::Shown::NotShown));
        QVERIFY(reply);
    }
    const QByteArray log = Log(window, server);
    QVERIFY2(log.contains(entry), log.constData());
    QVERIFY2(!log.contains(kTestPassword), log.constData());
    QVERIFY(window.boxes.shown.isEmpty());
}

// A log that cannot be written never stops a command; the console says so once, not at each.
void ConsoleAdminTest::logThatCannotBeWrittenIsToldOnce() {
    ts::TestServer server(Server(ts::Game::Quake3));
    WindowFixture window;
    Open(window, server, ts::Game::Quake3);
    QFile blocker(window.dir.filePath(QStringLiteral("state")));
    QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the log's folder would be
    blocker.close();
    for (int i = 0; i < 2; ++i) {
        window.SetText(IDC_RCON_COMMAND, "status");
        window.Click(IDC_SEND);
    }
    const QByteArray console = window.Text(IDC_CONSOLE);
    QCOMPARE(console.count("map: q3dm17"), 2);
    QCOMPARE(console.count("[the command log could not be written in "), 1);
    QVERIFY(window.boxes.shown.isEmpty());
}

void ConsoleAdminTest::consoleMenuOpensTheLogFolder() {
    WindowFixture window;
    window.Open();
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
    const QStringList items =
        ChooseFromConsoleMenu(window.Console()->View(), QStringLiteral("Open Log Folder"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QVERIFY(items.contains("Open Log Folder"));
    QVERIFY(items.contains("Clear"));
    QCOMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(LogFolder(window))});
    struct stat folder {};
    QCOMPARE(::stat(QFile::encodeName(LogFolder(window)).constData(), &folder), 0);
    QVERIFY(S_ISDIR(folder.st_mode));
    QCOMPARE(folder.st_mode & 0777, 0700u);
}

QTEST_MAIN(ConsoleAdminTest)
#include "ConsoleAdminTest.moc"
