// SPDX-License-Identifier: GPL-3.0-or-later
// The console's record and helpers against a test server: the command log of every command that
// goes out (typed, a kick, a view's question), its folder from the console's menu; the say field;
// Tab completion from the server's own names.
#include <algorithm>
#include <filesystem>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>

#include "ModalAnswers.h"
#include "RconRequests.h"
#include "WindowFixture.h"
#include "console/CommandCompletion.h"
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

// A server with console variables and, as Quake 3 prints it, a command list.
ts::Config Named(ts::Game game) {
    ts::Config config = Server(game);
    for (const char* name :
         {"sv_hostname", "sv_maxclients", "sv_maxRate", "sv_maxping", "g_gametype"})
        config.cvars.push_back({name, "1", "S", ""});
    config.consoleReplies["cmdlist"] = "kick\nkickall\nmap_restart\nquit\n4 total commands\n";
    return config;
}

int RconRequests(const ts::TestServer& server) {
    const std::vector<std::string> requests = WithoutChallenges(server.requests());
    return int(std::count_if(requests.begin(), requests.end(), [](const std::string& request) {
        return request.find("rcon ") != std::string::npos;
    }));
}

QLineEdit* CommandField(const WindowFixture& window) {
    return window.Find<QComboBox>(IDC_RCON_COMMAND)->lineEdit();
}

// Types `text` into the command field, presses Tab and waits until what it asked has ended.
void TypeAndTab(WindowFixture& window, const QByteArray& text) {
    window.Type(IDC_RCON_COMMAND, text);
    // Where the keyboard sends it: to the focus widget, the field's combo box, which takes Tab for
    // moving the focus before its line edit could see it.
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused == window.Find<QComboBox>(IDC_RCON_COMMAND) || focused == CommandField(window));
    QTest::keyClick(focused, Qt::Key_Tab);
    // The lists come in two exchanges: idle after both, and the field no longer waiting.
    for (int round = 0; round < 3; ++round) {
        window.WaitIdle();
        QTest::qWait(20);
    }
}

// The candidates the completion's list shows.
QStringList Candidates(const WindowFixture& window) {
    auto* completion = window.dlg->findChild<CommandCompletion*>(CommandCompletion::kObjectName);
    if (!completion || !completion->Completer()->popup()->isVisible())
        return {};
    QStringList shown;
    QAbstractItemModel* model = completion->Completer()->completionModel();
    for (int row = 0; row < model->rowCount(); ++row)
        shown << model->index(row, 0).data().toString();
    return shown;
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
    void sayFieldSaysAndJoinsTheHistory_data();
    void sayFieldSaysAndJoinsTheHistory();
    void tabCompletesFromTheServersNames_data();
    void tabCompletesFromTheServersNames();
    void namesAreReadOncePerServer();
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

void ConsoleAdminTest::sayFieldSaysAndJoinsTheHistory_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("sent"); // empty: refused, nothing goes out
    QTest::newRow("Quake 3") << 3 << QByteArray("hello there") << QByteArray("say hello there");
    QTest::newRow("DarkPlaces, signed")
        << 4 << QByteArray("hello there") << QByteArray("say hello there");
    QTest::newRow("QuakeWorld") << 1 << QByteArray("gg all") << QByteArray("say gg all");
    QTest::newRow("a second command refused") << 3 << QByteArray("hi; quit") << QByteArray();
    QTest::newRow("a quote refused") << 3 << QByteArray("say \"x") << QByteArray();
}

void ConsoleAdminTest::sayFieldSaysAndJoinsTheHistory() {
    QFETCH(int, game);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, sent);
    ts::TestServer server(Server(static_cast<ts::Game>(game)));
    WindowFixture window;
    Open(window, server, static_cast<ts::Game>(game));
    window.SetText(IDC_RCON_COMMAND, "status");
    window.Type(IDC_SAY, text);
    server.clearRequests();
    QTest::keyClick(window.Widget(IDC_SAY), Qt::Key_Return);
    window.WaitIdle();
    if (sent.isEmpty()) {
        QCOMPARE(RconRequests(server), 0);
        QCOMPARE(window.boxes.shown.size(), 1);
        QCOMPARE(window.Text(IDC_SAY), text); // kept, to be mended
        return;
    }
    // The say alone: not the command in the field beside it.
    QCOMPARE(RconRequests(server), 1);
    QCOMPARE(SentCount(server, static_cast<ts::Game>(game), sent.toStdString()), 1);
    QCOMPARE(window.CommandItems().value(0), sent);
    QCOMPARE(window.Text(IDC_SAY), QByteArray());
    QVERIFY2(Log(window, server).contains("TIME " + sent + "\n"), Log(window, server).constData());
    QVERIFY(window.boxes.shown.isEmpty());
}

void ConsoleAdminTest::tabCompletesFromTheServersNames_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<QByteArray>("completed");
    QTest::addColumn<QStringList>("candidates"); // shown when several remain
    QTest::newRow("one variable") << 3 << QByteArray("sv_host") << QByteArray("sv_hostname")
                                  << QStringList{};
    QTest::newRow("case ignored") << 3 << QByteArray("SV_HOST") << QByteArray("sv_hostname")
                                  << QStringList{};
    QTest::newRow("the word after a command")
        << 3 << QByteArray("set sv_host") << QByteArray("set sv_hostname") << QStringList{};
    QTest::newRow("several: their common beginning")
        << 3 << QByteArray("sv_m") << QByteArray("sv_max")
        << QStringList{"sv_maxclients", "sv_maxping", "sv_maxRate"};
    QTest::newRow("a command") << 3 << QByteArray("map_") << QByteArray("map_restart")
                               << QStringList{};
    QTest::newRow("a command and its longer sibling")
        << 3 << QByteArray("kic") << QByteArray("kick") << QStringList{"kick", "kickall"};
    QTest::newRow("no such name") << 3 << QByteArray("zz") << QByteArray("zz") << QStringList{};
    QTest::newRow("DarkPlaces variable")
        << 4 << QByteArray("g_game") << QByteArray("g_gametype") << QStringList{};
    // No cvarlist: its commands only.
    QTest::newRow("QuakeWorld command")
        << 1 << QByteArray("qu") << QByteArray("quit") << QStringList{};
    QTest::newRow("QuakeWorld has no variables")
        << 1 << QByteArray("sv_host") << QByteArray("sv_host") << QStringList{};
}

void ConsoleAdminTest::tabCompletesFromTheServersNames() {
    QFETCH(int, game);
    QFETCH(QByteArray, typed);
    QFETCH(QByteArray, completed);
    QFETCH(QStringList, candidates);
    ts::TestServer server(Named(static_cast<ts::Game>(game)));
    WindowFixture window;
    Open(window, server, static_cast<ts::Game>(game));
    TypeAndTab(window, typed);
    QCOMPARE(window.Text(IDC_RCON_COMMAND), completed);
    QCOMPARE(CommandField(window)->cursorPosition(), int(completed.size()));
    QCOMPARE(Candidates(window), candidates);
    // The focus stays in the field, whatever the completion found.
    QCOMPARE(QApplication::focusWidget(), window.Widget(IDC_RCON_COMMAND));
    QVERIFY(window.boxes.shown.isEmpty());
    QCOMPARE(SentCount(server, static_cast<ts::Game>(game), "cvarlist"),
             game == int(ts::Game::QuakeWorld) ? 0 : 1);
}

// The lists are read on the first Tab for a server, kept for the next ones, and read again once
// the controls have named another server.
void ConsoleAdminTest::namesAreReadOncePerServer() {
    ts::TestServer first(Named(ts::Game::Quake3));
    ts::TestServer second(Named(ts::Game::Quake3));
    WindowFixture window;
    Open(window, first, ts::Game::Quake3);
    TypeAndTab(window, "sv_host");
    TypeAndTab(window, "kic");
    TypeAndTab(window, "g_ga");
    QCOMPARE(window.Text(IDC_RCON_COMMAND), QByteArray("g_gametype"));
    QCOMPARE(SentCount(first, ts::Game::Quake3, "cvarlist"), 1);
    QCOMPARE(SentCount(first, ts::Game::Quake3, "cmdlist"), 1);
    QCOMPARE(RconRequests(first), 2);

    // Another server's password is its own: typed again.
    window.Type(IDC_PORT, QByteArray::number(second.port()));
    window.SetText(IDC_RCON_PASSWORD, kTestPassword);
    TypeAndTab(window, "sv_host");
    QCOMPARE(window.Text(IDC_RCON_COMMAND), QByteArray("sv_hostname"));
    QCOMPARE(SentCount(second, ts::Game::Quake3, "cvarlist"), 1);
    QCOMPARE(SentCount(second, ts::Game::Quake3, "cmdlist"), 1);

    window.Type(IDC_PORT, QByteArray::number(first.port()));
    window.SetText(IDC_RCON_PASSWORD, kTestPassword);
    TypeAndTab(window, "sv_host");
    QCOMPARE(SentCount(first, ts::Game::Quake3, "cvarlist"), 2);
    QCOMPARE(SentCount(second, ts::Game::Quake3, "cvarlist"), 1);
    QVERIFY(window.boxes.shown.isEmpty());
}

QTEST_MAIN(ConsoleAdminTest)
#include "ConsoleAdminTest.moc"
