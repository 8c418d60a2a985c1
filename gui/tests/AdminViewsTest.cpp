// SPDX-License-Identifier: GPL-3.0-or-later
// The Bans and Maps views against the test server, per engine: what they list, the exact command
// each change sends after the operator's Yes (and nothing after No), and the list or status read
// again after it.
#include <algorithm>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include "ModalAnswers.h"
#include "RconRequests.h"
#include "WindowFixture.h"
#include "admin/AdminNames.h"
#include "admin/BanListModel.h"
#include "admin/BansDialog.h"
#include "admin/MapsDialog.h"
#include "base/Text.h"
#include "kestrun/testserver/TestServer.h"
#include "resources/resource.h"

namespace ts = kestrun::testserver;

namespace {

const char* const kTypeCodes[] = {"", "QW", "Q2", "Q3", "DP"};

// A server holding one ban, of 10.1.2.3 (10 minutes where bans are temporary), and these maps.
ts::Config Server(ts::Game game, std::vector<std::string> maps = {}) {
    ts::Config config;
    config.game = game;
    config.rconPassword = kTestPassword;
    config.rconSecure = 0;
    config.statusFloodWindow = std::chrono::milliseconds(0);
    config.keys = {{game == ts::Game::QuakeWorld ? "map" : "mapname", "start"}};
    const bool timed = game == ts::Game::QuakeWorld || game == ts::Game::DarkPlaces;
    ts::Ban ban;
    ban.address = game == ts::Game::Quake3 ? "10.1.2.3/32" : "10.1.2.3";
    if (timed)
        ban.expires = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    if (game == ts::Game::QuakeWorld)
        ban.reason = "ban"; // mvdsv's filter kind
    config.bans = {ban};
    config.maps = std::move(maps);
    return config;
}

void Open(WindowFixture& window, const ts::TestServer& server, ts::Game game) {
    window.Open({"127.0.0.1:" + QByteArray::number(server.port()) + ":" + kTypeCodes[int(game)] +
                 ":" + kTestPassword});
}

QStringList Column(const QAbstractItemView* view, int column) {
    QStringList texts;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        texts << view->model()->index(row, column).data().toString();
    return texts;
}

BansDialog* OpenBans(WindowFixture& window) {
    Await(window.dlg->OnBans());
    return window.dlg->findChild<BansDialog*>();
}

MapsDialog* OpenMaps(WindowFixture& window) {
    Await(window.dlg->OnMaps());
    return window.dlg->findChild<MapsDialog*>();
}

// Answers "Add Ban" with a target and a duration as shown in its list.
class AddBanAnswer {
public:
    AddBanAnswer(QString target, QString duration)
        : answer_([target, duration](QDialog& dialog) {
              dialog.findChild<QLineEdit*>(admin::kBanTarget)->setText(target);
              auto* box = dialog.findChild<QComboBox*>(admin::kBanDuration);
              const int index = box->findText(duration);
              if (index >= 0)
                  box->setCurrentIndex(index);
              else
                  box->setEditText(duration);
              dialog.findChild<QPushButton*>(IDOK)->click();
          }) {}

private:
    DialogAnswer answer_;
};

struct BanCase {
    const char* name;
    ts::Game game;
    const char* list;     // the listing command
    const char* shown;    // the held ban's address as listed
    const char* duration; // as offered in "Add Ban"
    const char* ban;      // the command adding 10.9.8.7
    const char* remove;   // the command removing the first row
    bool inMemory;        // "writeip" needed
    bool timeLeft;        // the list tells the time left
};

const BanCase kBanCases[] = {
    {"QuakeWorld", ts::Game::QuakeWorld, "listip", "10.1.2.3", "10 Minutes",
     "addip 10.9.8.7 ban +600", "removeip 10.1.2.3", true, true},
    {"Quake 2", ts::Game::Quake2, "sv listip", "10.1.2.3", "Permanent", "sv addip 10.9.8.7",
     "sv removeip 10.1.2.3", true, false},
    {"Quake 3", ts::Game::Quake3, "listbans", "10.1.2.3/32", "Permanent", "banaddr 10.9.8.7",
     "bandel 1", false, false},
    {"DarkPlaces", ts::Game::DarkPlaces, "sv_cmd bans", "10.1.2.3", "10 Minutes",
     "sv_cmd ban 10.9.8.7 600", "sv_cmd unban 0", false, true},
};

} // namespace

class AdminViewsTest : public QObject {
    Q_OBJECT
private slots:
    void bansListAddAndRemove_data();
    void bansListAddAndRemove();
    void mapsFilterAndChange_data();
    void mapsFilterAndChange();
    void quakeWorldTakesATypedMap();
    void escapeClosesTheViews();
};

void AdminViewsTest::bansListAddAndRemove_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("yes");
    for (int i = 0; i < int(std::size(kBanCases)); ++i) {
        QTest::newRow((std::string(kBanCases[i].name) + ", Yes").c_str()) << i << true;
        QTest::newRow((std::string(kBanCases[i].name) + ", No").c_str()) << i << false;
    }
}

void AdminViewsTest::bansListAddAndRemove() {
    QFETCH(int, index);
    QFETCH(bool, yes);
    const BanCase& c = kBanCases[index];
    ts::TestServer server(Server(c.game));
    WindowFixture window;
    Open(window, server, c.game);

    BansDialog* bans = OpenBans(window);
    QVERIFY(bans && bans->isVisible());
    auto* list = bans->findChild<QTableView*>(admin::kBanList);
    QCOMPARE(Column(list, BanListModel::Target), QStringList{c.shown});
    QCOMPARE(SentCount(server, c.game, c.list), 1);
    QCOMPARE(!list->isColumnHidden(BanListModel::TimeLeft), c.timeLeft);
    if (c.timeLeft) {
        const QString left = Column(list, BanListModel::TimeLeft).value(0);
        QVERIFY2(left.startsWith(QStringLiteral("9 min")) || left == QStringLiteral("10 min 0 s"),
                 qPrintable(left));
    }
    // The word on memory and Save only where the list lasts until saved.
    QCOMPARE(bans->findChild<QLabel*>(admin::kBansNote)->isVisibleTo(bans), c.inMemory);
    QCOMPARE(bans->findChild<QPushButton*>(admin::kSaveBans)->isVisibleTo(bans), c.inMemory);

    window.boxes.answer = yes ? QStringLiteral("Ban") : QString();
    {
        AddBanAnswer answer(QStringLiteral("10.9.8.7"), QLatin1String(c.duration));
        Await(bans->OnAdd());
    }
    QCOMPARE(window.boxes.shown.size(), 1);
    const QString asked = window.boxes.shown.last().text;
    QVERIFY2(asked.contains(QString::fromStdString("127.0.0.1:" + std::to_string(server.port()))),
             qPrintable(asked));
    QVERIFY2(asked.contains(QLatin1String(c.ban)), qPrintable(asked));
    QCOMPARE(SentCount(server, c.game, c.ban), yes ? 1 : 0);
    if (!yes) {
        QCOMPARE(SentCount(server, c.game, c.list), 1);
        QCOMPARE(server.config().bans.size(), size_t(1));
        return;
    }
    // Read again after the change: it shows what the server now holds.
    QVERIFY(LastSentAt(server, c.game, c.list) > LastSentAt(server, c.game, c.ban));
    QCOMPARE(Column(list, BanListModel::Target).size(), 2);
    QVERIFY(Column(list, BanListModel::Target).last().startsWith(QStringLiteral("10.9.8.7")));

    window.boxes.answer = QStringLiteral("Remove");
    list->selectRow(0);
    Await(bans->OnRemove());
    QCOMPARE(SentCount(server, c.game, c.remove), 1);
    QVERIFY(LastSentAt(server, c.game, c.list) > LastSentAt(server, c.game, c.remove));
    QCOMPARE(Column(list, BanListModel::Target).size(), 1);
    QVERIFY(Column(list, BanListModel::Target).first().startsWith(QStringLiteral("10.9.8.7")));

    // Saved where the list lasts only until then; the list is what the server wrote.
    if (c.inMemory) {
        Await(bans->OnSave());
        QCOMPARE(server.config().writtenBans.size(), size_t(1));
        QCOMPARE(server.config().writtenBans[0].address, std::string("10.9.8.7"));
    }
}

void AdminViewsTest::mapsFilterAndChange_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<bool>("keepPlayers");
    QTest::addColumn<QByteArray>("change");
    QTest::newRow("Quake 2") << int(ts::Game::Quake2) << QByteArray("listmaps") << false
                             << QByteArray("map dm2");
    QTest::newRow("Quake 3") << int(ts::Game::Quake3) << QByteArray("dir maps bsp") << false
                             << QByteArray("map dm2");
    QTest::newRow("DarkPlaces, reconnect")
        << int(ts::Game::DarkPlaces) << QByteArray("maps") << false << QByteArray("map dm2");
    QTest::newRow("DarkPlaces, keep players")
        << int(ts::Game::DarkPlaces) << QByteArray("maps") << true << QByteArray("changelevel dm2");
}

void AdminViewsTest::mapsFilterAndChange() {
    QFETCH(int, game);
    QFETCH(QByteArray, list);
    QFETCH(bool, keepPlayers);
    QFETCH(QByteArray, change);
    const auto g = static_cast<ts::Game>(game);
    ts::TestServer server(Server(g, {"start", "dm1", "dm2", "ctf1"}));
    WindowFixture window;
    Open(window, server, g);

    MapsDialog* maps = OpenMaps(window);
    QVERIFY(maps && maps->isVisible());
    QCOMPARE(SentCount(server, g, list.toStdString()), 1);
    auto* view = maps->findChild<QListView*>(admin::kMapList);
    QCOMPARE(Column(view, 0), (QStringList{"start", "dm1", "dm2", "ctf1"}));
    auto* note = maps->findChild<QLabel*>(admin::kMapsNote);
    QCOMPARE(note->text(), QStringLiteral("4 maps."));
    // Filters as typed, blind to case, and says how many of the server's maps it leaves.
    auto* name = maps->findChild<QLineEdit*>(admin::kMapName);
    QTest::keyClicks(name, QStringLiteral("DM"));
    QCOMPARE(Column(view, 0), (QStringList{"dm1", "dm2"}));
    QCOMPARE(note->text(), QStringLiteral("2 of 4 maps."));
    QTest::keyClicks(name, QStringLiteral("2"));
    QCOMPARE(Column(view, 0), QStringList{"dm2"});
    view->setCurrentIndex(view->model()->index(0, 0));

    auto* keep = maps->findChild<QRadioButton*>(admin::kKeepPlayers);
    QCOMPARE(keep != nullptr, g == ts::Game::DarkPlaces);
    if (keep && !keepPlayers)
        maps->findChild<QRadioButton*>(admin::kReconnectPlayers)->setChecked(true);

    window.boxes.answer = QString(); // No first
    Await(maps->OnChangeMap());
    QCOMPARE(window.boxes.shown.size(), 1);
    QVERIFY2(window.boxes.shown.last().text.contains(QLatin1String(change)),
             qPrintable(window.boxes.shown.last().text));
    QCOMPARE(SentCount(server, g, change.toStdString()), 0);

    window.boxes.answer = QStringLiteral("Change Map");
    Await(maps->OnChangeMap());
    QCOMPARE(SentCount(server, g, change.toStdString()), 1);
    // The window's refresh after it shows the new map.
    QVERIFY2(window.Column(IDC_SERVER_INFOS, 1).contains("dm2"),
             window.Column(IDC_SERVER_INFOS, 1).join(' ').constData());
}

void AdminViewsTest::quakeWorldTakesATypedMap() {
    ts::TestServer server(Server(ts::Game::QuakeWorld, {}));
    WindowFixture window;
    Open(window, server, ts::Game::QuakeWorld);
    MapsDialog* maps = OpenMaps(window);
    QVERIFY(maps);
    QVERIFY(!maps->findChild<QListView*>(admin::kMapList)->isVisibleTo(maps));
    const QString note = maps->findChild<QLabel*>(admin::kMapsNote)->text();
    QVERIFY2(note.contains(QStringLiteral("QuakeWorld")) && note.contains(QStringLiteral("type")),
             qPrintable(note));
    // No listing was tried: no console command went out.
    for (const std::string& request : server.requests())
        QVERIFY2(request.find("rcon") == std::string::npos, Shown(request).c_str());

    QTest::keyClicks(maps->findChild<QLineEdit*>(admin::kMapName), QStringLiteral("dm4"));
    window.boxes.answer = QStringLiteral("Change Map");
    Await(maps->OnChangeMap());
    QCOMPARE(SentCount(server, ts::Game::QuakeWorld, "map dm4"), 1);
    QVERIFY(window.Column(IDC_SERVER_INFOS, 1).contains("dm4"));
}

void AdminViewsTest::escapeClosesTheViews() {
    ts::TestServer server(Server(ts::Game::Quake3, {"q3dm1"}));
    WindowFixture window;
    Open(window, server, ts::Game::Quake3);
    for (QDialog* view :
         {static_cast<QDialog*>(OpenBans(window)), static_cast<QDialog*>(OpenMaps(window))}) {
        QVERIFY(view && view->isVisible());
        QVERIFY(!view->accessibleName().isEmpty());
        QTest::keyClick(view, Qt::Key_Escape);
        QVERIFY(!view->isVisible());
        QVERIFY(window.dlg->isVisible());
    }
}

QTEST_MAIN(AdminViewsTest)
#include "AdminViewsTest.moc"
