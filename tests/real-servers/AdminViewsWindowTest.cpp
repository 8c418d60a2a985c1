// SPDX-License-Identifier: GPL-3.0-or-later
// The Bans and Maps views against real OpenArena (ioquake3) and Nexuiz (DarkPlaces) servers: a ban
// added shows in the list read back and is removed again; the server's own maps are listed, and a
// change of map shows in the status (and is changed back).
#include <iostream>

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include "ModalAnswers.h"
#include "RealServer.h"
#include "WindowFixture.h"
#include "admin/AdminNames.h"
#include "admin/BansDialog.h"
#include "admin/MapsDialog.h"
#include "resources/resource.h"
#include "views/ReportView.h"

using namespace kestrun::realservers;

namespace {

// An address no test client has: what a ban here can never lock out.
constexpr char kBanned[] = "10.9.8.7";

const char* TypeCode(Game game) {
    return game == Game::OpenArena ? "Q3" : "DP";
}

const char* SetUpMap(Game game) {
    return game == Game::OpenArena ? openarena::kMap : darkplaces::kMap;
}

void Open(WindowFixture& window, const RealServer& server) {
    window.Open({"127.0.0.1:" + QByteArray::number(server.port()) + ":" + TypeCode(server.game()) +
                 ":" + kRconPassword},
                {}, 15, 2);
}

QStringList Column(const QAbstractItemView* view, int column) {
    QStringList texts;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        texts << view->model()->index(row, column).data().toString();
    return texts;
}

int RowStartingWith(const QAbstractItemView* view, const QString& text) {
    const QStringList column = Column(view, 0);
    for (int row = 0; row < column.size(); ++row)
        if (column[row].startsWith(text))
            return row;
    return -1;
}

// Both games show the map as "mapname".
QByteArray ShownMap(const WindowFixture& window) {
    const QList<QByteArray> keys = window.Column(IDC_SERVER_INFOS, 0);
    const qsizetype row = keys.indexOf("mapname");
    return row < 0 ? QByteArray() : window.Column(IDC_SERVER_INFOS, 1).value(row);
}

// Refreshes until the status shows `map` (a server takes a moment to load one), at most ten times.
bool ShowsMap(WindowFixture& window, RealServer& server, const QByteArray& map) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (ShownMap(window) == map)
            return true;
        QTest::qWait(1000);
        server.Pace(1);
        window.Click(IDC_GET_STATS);
        server.ClickEnded();
    }
    return ShownMap(window) == map;
}

} // namespace

class RealServerAdminViewsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void aBanAddedShowsAndIsRemoved_data();
    void aBanAddedShowsAndIsRemoved();
    void theServersMapsAndAChangeOfMap_data();
    void theServersMapsAndAChangeOfMap();

private:
    RealServers servers_;
};

void RealServerAdminViewsTest::initTestCase() {
    servers_ = RealServers::Start();
    QVERIFY2(servers_.openArena->Ready(), servers_.openArena->Problem().c_str());
    QVERIFY2(servers_.darkPlaces->Ready(), servers_.darkPlaces->Problem().c_str());
}

void RealServerAdminViewsTest::cleanupTestCase() {
    servers_ = {};
}

void RealServerAdminViewsTest::aBanAddedShowsAndIsRemoved_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QString>("duration");
    QTest::newRow("OpenArena") << int(Game::OpenArena) << QStringLiteral("Permanent");
    QTest::newRow("Nexuiz") << int(Game::DarkPlaces) << QStringLiteral("10 Minutes");
}

void RealServerAdminViewsTest::aBanAddedShowsAndIsRemoved() {
    QFETCH(int, game);
    QFETCH(QString, duration);
    RealServer& server = servers_.Of(static_cast<Game>(game));
    WindowFixture window;
    Open(window, server);

    server.Pace(2); // the refresh that sets the server up, the listing
    Await(window.dlg->OnBans());
    server.ClickEnded();
    auto* bans = window.dlg->findChild<BansDialog*>();
    QVERIFY(bans);
    auto* list = bans->findChild<QTableView*>(admin::kBanList);
    QCOMPARE(RowStartingWith(list, QLatin1String(kBanned)), -1);

    window.boxes.answer = QStringLiteral("Ban");
    {
        DialogAnswer answer([&](QDialog& dialog) {
            dialog.findChild<QLineEdit*>(admin::kBanTarget)->setText(QLatin1String(kBanned));
            auto* box = dialog.findChild<QComboBox*>(admin::kBanDuration);
            box->setCurrentIndex(box->findText(duration));
            dialog.findChild<QPushButton*>(IDOK)->click();
        });
        server.Pace(2); // the ban, the listing
        Await(bans->OnAdd());
        server.ClickEnded();
    }
    const int row = RowStartingWith(list, QLatin1String(kBanned));
    QVERIFY2(row >= 0, qPrintable(Column(list, 0).join(QLatin1Char(','))));
    std::cout << "listed after the ban: " << Column(list, 0).join(QLatin1Char(',')).toStdString()
              << "\n";

    // What this test added, it removes.
    window.boxes.answer = QStringLiteral("Remove");
    list->selectRow(row);
    server.Pace(2);
    Await(bans->OnRemove());
    server.ClickEnded();
    QCOMPARE(RowStartingWith(list, QLatin1String(kBanned)), -1);
}

void RealServerAdminViewsTest::theServersMapsAndAChangeOfMap_data() {
    QTest::addColumn<int>("game");
    QTest::newRow("OpenArena") << int(Game::OpenArena);
    QTest::newRow("Nexuiz") << int(Game::DarkPlaces);
}

void RealServerAdminViewsTest::theServersMapsAndAChangeOfMap() {
    QFETCH(int, game);
    const auto g = static_cast<Game>(game);
    RealServer& server = servers_.Of(g);
    WindowFixture window;
    Open(window, server);

    server.Pace(2);
    Await(window.dlg->OnMaps());
    server.ClickEnded();
    auto* maps = window.dlg->findChild<MapsDialog*>();
    QVERIFY(maps);
    auto* view = maps->findChild<QListView*>(admin::kMapList);
    const QStringList listed = Column(view, 0);
    std::cout << listed.size() << " maps listed\n";
    QVERIFY2(listed.contains(QLatin1String(SetUpMap(g))), qPrintable(listed.join(',')));
    QString other;
    for (const QString& map : listed)
        if (map != QLatin1String(SetUpMap(g)))
            other = map;
    QVERIFY(!other.isEmpty());

    window.boxes.answer = QStringLiteral("Change Map");
    for (const QString& map : {other, QString::fromLatin1(SetUpMap(g))}) {
        auto* name = maps->findChild<QLineEdit*>(admin::kMapName);
        name->clear();
        QTest::keyClicks(name, map);
        view->clearSelection();
        if (auto* reconnect = maps->findChild<QRadioButton*>(admin::kReconnectPlayers))
            reconnect->setChecked(true);
        server.Pace(2);
        Await(maps->OnChangeMap());
        server.ClickEnded();
        QVERIFY2(ShowsMap(window, server, map.toLatin1()), ShownMap(window).constData());
    }
}

QTEST_MAIN(RealServerAdminViewsTest)
#include "AdminViewsWindowTest.moc"
