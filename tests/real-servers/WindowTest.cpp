// The window against real dedicated servers: OpenArena (ioquake3) and mvdsv with ktx, driven
// through its buttons, its change-key dialog and its pop-up menu as an operator would.
#include <algorithm>
#include <iostream>

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "CChangeKeyDlg.h"
#include "ModalAnswers.h"
#include "RealServer.h"
#include "WindowFixture.h"
#include "framework/ReportList.h"
#include "resource.h"

using namespace kestrun::realservers;

namespace {

// What a click costs of the server's rate limit: a refresh asks for the status once, a console
// command goes before one.
constexpr int kRefresh = 1;
constexpr int kSend = 1 + kRefresh; // the command, then the refresh

QByteArray Entry(const RealServer& server, const char* typeCode,
                 const char* password = kRconPassword) {
    return "127.0.0.1:" + QByteArray::number(server.port()) + ":" + typeCode + ":" + password;
}

const char* TypeCode(Game game) {
    return game == Game::OpenArena ? "Q3" : "QW";
}

// The window with the server as its latest history entry: its address, port, password and type
// are in the controls, and nothing has been sent yet.
void Open(WindowFixture& window, const RealServer& server, const char* password = kRconPassword) {
    window.Open({Entry(server, TypeCode(server.game()), password)}, {}, 15, 2);
}

void Click(WindowFixture& window, RealServer& server, int id, int requests) {
    server.Pace(requests);
    window.Click(id);
}

int RowOf(fw::ReportList* list, const QByteArray& name) {
    return static_cast<int>(ListColumn(list, 0).indexOf(name));
}

// The value shown for a key or console variable; null when the list has no such row.
QByteArray ValueOf(fw::ReportList* list, const QByteArray& name) {
    int row = RowOf(list, name);
    return row < 0 ? QByteArray() : list->GetItemText(row, 1);
}

// Waits until what the click started has ended; a kick arrives after the menu has gone.
void RightClick(WindowFixture& window, fw::ReportList* list, int row) {
    QPoint point = list->visualItemRect(list->topLevelItem(row)).center();
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, point);
    window.WaitIdle();
}

QList<QByteArray> Bots() {
    QList<QByteArray> bots;
    for (const char* bot : openarena::kBots)
        bots << bot;
    return bots;
}

// The names of ioquake3's "cvarlist" as it prints them: nine flag columns and a blank, then the
// name up to the blank in front of the quoted value; all of them, the listing being far shorter
// than the 256 KiB the window takes.
QList<QByteArray> ListedNames(const std::vector<std::string>& datagrams) {
    const std::string head = "\xff\xff\xff\xffprint\n";
    std::string text;
    for (const std::string& datagram : datagrams)
        text += datagram.substr(head.size());
    QList<QByteArray> names;
    for (const QByteArray& line : QByteArray::fromStdString(text).split('\n')) {
        qsizetype quote = line.indexOf('"');
        if (quote > 11)
            names << line.mid(10, quote - 11);
    }
    return names;
}

// The pairs of a status reply's info string as "KEY=VALUE", in reply order.
QList<QByteArray> InfoPairs(const std::string& reply) {
    QList<QByteArray> lines = QByteArray::fromStdString(reply).split('\n');
    QList<QByteArray> fields = lines.value(1).split('\\');
    QList<QByteArray> pairs;
    for (qsizetype i = 1; i + 1 < fields.size(); i += 2)
        pairs << fields[i] + "=" + fields[i + 1];
    return pairs;
}

// The rows of a list as "KEY=VALUE".
QList<QByteArray> Rows(fw::ReportList* list) {
    QList<QByteArray> rows;
    for (int row = 0; row < list->GetItemCount(); ++row)
        rows << list->GetItemText(row, 0) + "=" + list->GetItemText(row, 1);
    return rows;
}

} // namespace

class RealServerWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void publicStatsShowTheBotsTheKeysAndTheirCount();
    void autoDetectionFindsTheGame_data();
    void autoDetectionFindsTheGame();
    void rconStatusPutsTheServersListingInTheConsole_data();
    void rconStatusPutsTheServersListingInTheConsole();
    void aWrongPasswordBringsTheServersRefusal_data();
    void aWrongPasswordBringsTheServersRefusal();
    void consoleVariablesShowCleanNames();
    void aKeyChangedInTheDialogShowsInTheNextRefresh();
    // Last: the bot stays away.
    void aBotKickedFromThePopUpMenuIsGone();

private:
    RealServer& Server(Game game) { return servers_.Of(game); }
    RealServers servers_;
};

void RealServerWindowTest::initTestCase() {
    servers_ = RealServers::Start();
    QVERIFY2(servers_.openArena->Ready(), servers_.openArena->Problem().c_str());
    QVERIFY2(servers_.quakeWorld->Ready(), servers_.quakeWorld->Problem().c_str());
}

void RealServerWindowTest::cleanup() {
    if (QTest::currentTestFailed()) {
        std::cerr << servers_.openArena->Problem() << servers_.quakeWorld->Problem();
    }
}

void RealServerWindowTest::cleanupTestCase() {
    servers_ = {};
}

void RealServerWindowTest::publicStatsShowTheBotsTheKeysAndTheirCount() {
    RealServer& server = Server(Game::OpenArena);
    WindowFixture window;
    Open(window, server);
    Click(window, server, IDC_GET_STATS, kRefresh);

    QCOMPARE(ListColumn(window.dlg->m_playerList, 0), Bots());
    fw::ReportList* keys = window.dlg->m_keyList;
    // Every key of the reply (OpenArena sends more than the handle's table keeps), whole.
    const std::vector<std::string> status = server.Exchange("getstatus");
    QVERIFY(!status.empty());
    QList<QByteArray> sent = InfoPairs(status[0]);
    QList<QByteArray> shown = Rows(keys);
    std::cout << "OpenArena: " << sent.size() << " keys sent, " << shown.size() << " shown\n";
    QVERIFY(sent.size() > 31);
    std::sort(sent.begin(), sent.end());
    std::sort(shown.begin(), shown.end());
    QCOMPARE(shown, sent);
    QCOMPARE(ValueOf(keys, "sv_hostname"), QByteArray(openarena::kHostname));
    QCOMPARE(ValueOf(keys, "mapname"), QByteArray(openarena::kMap));
    QCOMPARE(ValueOf(keys, "sv_maxclients"), QByteArray(openarena::kMaxClients));
    QCOMPARE(window.Text(IDC_PLAYERS_LABEL), "Players (" + QByteArray::number(Bots().size()) + "/" +
                                                 openarena::kMaxClients + ") Infos:");
    QCOMPARE(window.boxes.Texts(), QStringList());
}

void RealServerWindowTest::autoDetectionFindsTheGame_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<int>("button");
    QTest::addColumn<QByteArray>("hostnameKey");
    QTest::addColumn<QByteArray>("hostname");
    // The probe that answers is the refresh's status too; mvdsv leaves getstatus unanswered.
    QTest::addColumn<int>("requests");
    QTest::newRow("OpenArena") << int(Game::OpenArena) << IDC_TYPE_Q3 << QByteArray("sv_hostname")
                               << QByteArray(openarena::kHostname) << 1;
    QTest::newRow("mvdsv") << int(Game::QuakeWorld) << IDC_TYPE_QW << QByteArray("hostname")
                           << QByteArray(quakeworld::kHostname) << 2;
}

void RealServerWindowTest::autoDetectionFindsTheGame() {
    QFETCH(int, game);
    QFETCH(int, button);
    QFETCH(QByteArray, hostnameKey);
    QFETCH(QByteArray, hostname);
    QFETCH(int, requests);
    RealServer& server = Server(static_cast<Game>(game));
    WindowFixture window;
    window.Open({}, {}, 15, 2);
    window.dlg->SetDlgItemText(IDC_SERVER_ADDRESS, Entry(server, "??"));
    QVERIFY(window.Checked(IDC_TYPE_AUTO));

    Click(window, server, IDC_GET_STATS, requests);
    QVERIFY(window.Checked(button));
    QVERIFY(!window.Checked(IDC_TYPE_AUTO));
    QCOMPARE(ValueOf(window.dlg->m_keyList, hostnameKey), hostname);
    QCOMPARE(window.AddressItems().value(0), Entry(server, TypeCode(server.game())));
    QCOMPARE(window.boxes.Texts(), QStringList());
}

void RealServerWindowTest::rconStatusPutsTheServersListingInTheConsole_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QList<QByteArray>>("parts"); // "ADDRESS": the server's address and port
    QTest::newRow("OpenArena") << int(Game::OpenArena)
                               << (QList<QByteArray>{"map: " + QByteArray(openarena::kMap)} +
                                   Bots());
    QTest::newRow("mvdsv") << int(Game::QuakeWorld) << QList<QByteArray>{"ADDRESS"};
}

void RealServerWindowTest::rconStatusPutsTheServersListingInTheConsole() {
    QFETCH(int, game);
    QFETCH(QList<QByteArray>, parts);
    RealServer& server = Server(static_cast<Game>(game));
    WindowFixture window;
    Open(window, server);

    Click(window, server, IDC_RCON_STATUS, kSend);
    const QByteArray console = window.Text(IDC_CONSOLE);
    QVERIFY2(!console.contains("\xff\xff\xff\xff"), console.constData());
    for (QByteArray part : parts) {
        if (part == "ADDRESS")
            part = QByteArray::fromStdString(server.Address());
        QVERIFY2(console.contains(part), (part + " missing from:\n" + console).constData());
    }
    QCOMPARE(window.CommandItems().value(0), QByteArray("status"));
    QCOMPARE(window.boxes.Texts(), QStringList());
}

void RealServerWindowTest::aWrongPasswordBringsTheServersRefusal_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QByteArray>("console");
    QTest::newRow("OpenArena") << int(Game::OpenArena) << QByteArray("Bad rconpassword.\r\n");
    QTest::newRow("mvdsv") << int(Game::QuakeWorld) << QByteArray("Bad rcon_password.\r\n");
}

void RealServerWindowTest::aWrongPasswordBringsTheServersRefusal() {
    QFETCH(int, game);
    QFETCH(QByteArray, console);
    RealServer& server = Server(static_cast<Game>(game));
    WindowFixture window;
    Open(window, server, kWrongPassword);

    Click(window, server, IDC_RCON_STATUS, kSend);
    // Behind the line that names the server and the echoed command.
    const QByteArray shown = window.Text(IDC_CONSOLE);
    QVERIFY2(shown.endsWith("\r\n] status\r\n" + console), shown.constData());
    QCOMPARE(window.boxes.Texts(), QStringList());
}

void RealServerWindowTest::consoleVariablesShowCleanNames() {
    RealServer& server = Server(Game::OpenArena);
    const QList<QByteArray> listed =
        ListedNames(server.Exchange("rcon " + std::string(kRconPassword) + " cvarlist"));
    QVERIFY(!listed.isEmpty());
    WindowFixture window;
    Open(window, server);

    Click(window, server, IDC_GET_CVARS, 1);
    fw::ReportList* list = window.dlg->m_keyList;
    QList<QByteArray> shown = ListColumn(list, 0);
    std::cout << "OpenArena: " << shown.size() << " console variables shown, the first "
              << shown.value(0).constData() << ", " << shown.value(1).constData() << ", "
              << shown.value(2).constData() << "\n";
    QList<QByteArray> expected = listed;
    std::sort(shown.begin(), shown.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(shown, expected);
    // A server-info variable ('S') and one made at the console ('?'), value and all.
    QCOMPARE(ValueOf(list, "sv_hostname"), QByteArray(openarena::kHostname));
    QCOMPARE(ValueOf(list, openarena::kConsoleVariable),
             QByteArray(openarena::kConsoleVariableValue));
    QCOMPARE(window.boxes.Texts(), QStringList());
}

void RealServerWindowTest::aKeyChangedInTheDialogShowsInTheNextRefresh() {
    const QByteArray newLimit = "20";
    QVERIFY(newLimit != openarena::kTimeLimit);
    RealServer& server = Server(Game::OpenArena);
    WindowFixture window;
    Open(window, server);
    Click(window, server, IDC_GET_STATS, kRefresh);
    fw::ReportList* keys = window.dlg->m_keyList;
    int row = RowOf(keys, "timelimit");
    QVERIFY(row >= 0);
    QCOMPARE(keys->GetItemText(row, 1), QByteArray(openarena::kTimeLimit));

    QByteArray shownKey;
    DialogAnswer dialog([&](fw::Dialog& answered) {
        auto* open = qobject_cast<CChangeKeyDlg*>(&answered);
        QVERIFY(open != nullptr);
        shownKey = open->GetDlgItemText(IDC_KEY_NAME);
        auto* edit = open->Item<QLineEdit>(IDC_NEW_VALUE);
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(newLimit));
        open->Item<QPushButton>(IDOK)->click();
    });
    server.Pace(kSend);
    RightClick(window, keys, row);
    QCOMPARE(dialog.opened, 1);
    QCOMPARE(shownKey, QByteArray("timelimit"));
    QCOMPARE(window.CommandItems().value(0), "set timelimit \"" + newLimit + "\"");
    QCOMPARE(ValueOf(keys, "timelimit"), newLimit);

    Click(window, server, IDC_GET_STATS, kRefresh);
    QCOMPARE(ValueOf(keys, "timelimit"), newLimit);
    QCOMPARE(window.boxes.Texts(), QStringList());
}

void RealServerWindowTest::aBotKickedFromThePopUpMenuIsGone() {
    RealServer& server = Server(Game::OpenArena);
    const QList<QByteArray> bots = Bots();
    const QByteArray kicked = bots[1];
    QList<QByteArray> staying = bots;
    staying.removeAll(kicked);
    WindowFixture window;
    Open(window, server);
    Click(window, server, IDC_GET_STATS, kRefresh);
    fw::ReportList* players = window.dlg->m_playerList;
    QCOMPARE(ListColumn(players, 0), bots);

    MenuAnswer menu([](QMenu& open) {
        QAction* kick = open.actions().value(0);
        QTest::mouseClick(&open, Qt::RightButton, {}, open.actionGeometry(kick).center());
    });
    server.Pace(kSend);
    RightClick(window, players, RowOf(players, kicked));
    QCOMPARE(menu.opened, 1);
    QCOMPARE(window.CommandItems().value(0), "kick \"" + kicked + "\"");
    std::cout << "OpenArena's reply to the kick:\n" << window.Text(IDC_CONSOLE).constData();
    QCOMPARE(ListColumn(players, 0), staying);

    Click(window, server, IDC_GET_STATS, kRefresh);
    QCOMPARE(ListColumn(players, 0), staying);
    QCOMPARE(window.boxes.Texts(), QStringList());
}

QTEST_MAIN(RealServerWindowTest)
#include "WindowTest.moc"
