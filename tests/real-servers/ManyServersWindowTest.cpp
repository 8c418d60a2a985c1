// SPDX-License-Identifier: GPL-3.0-or-later
// "Say..." from the Servers tab to the real OpenArena, mvdsv and Nexuiz servers at once: each
// hears it once, says what it did, and has the exchange in its own command log, without the
// password. The players column of each, humans and the bots the reply tells.
#include <iostream>

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "ModalAnswers.h"
#include "RealServer.h"
#include "WindowFixture.h"
#include "kestrun/core/CommandLog.h"
#include "models/WatchedServersModel.h"
#include "resources/resource.h"

using namespace kestrun::realservers;

namespace {

constexpr char kText[] = "Hello from the tests";

struct Watched {
    Game game;
    const char* code;
    kestrun::core::GameType type;
};
constexpr Watched kWatched[] = {
    {Game::OpenArena, "Q3", kestrun::core::GameType::Quake3},
    {Game::QuakeWorld, "QW", kestrun::core::GameType::QuakeWorld},
    {Game::DarkPlaces, "DP", kestrun::core::GameType::DarkPlaces},
};

QStringList Results(const WindowFixture& window) {
    QStringList results;
    for (QDialog* summary : window.dlg->findChildren<QDialog*>(QStringLiteral("sendSummary"))) {
        auto* tree = summary->findChild<QTreeWidget*>(QStringLiteral("sendResults"));
        for (int i = 0; tree != nullptr && i < tree->topLevelItemCount(); ++i)
            results << tree->topLevelItem(i)->text(0) + QStringLiteral(": ") +
                           tree->topLevelItem(i)->text(1) + QStringLiteral(": ") +
                           tree->topLevelItem(i)->text(2);
    }
    return results;
}

} // namespace

class RealServerManyServersTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void sayReachesEveryGameAtOnce();
    void thePlayersCountHumansAndTheBotsTheReplyTells();

private:
    RealServers servers_;
    QTemporaryDir state_;
};

void RealServerManyServersTest::initTestCase() {
    QVERIFY(state_.isValid());
    qputenv("XDG_STATE_HOME", state_.path().toLocal8Bit());
    servers_ = RealServers::Start();
    QVERIFY2(servers_.openArena->Ready(), servers_.openArena->Problem().c_str());
    QVERIFY2(servers_.quakeWorld->Ready(), servers_.quakeWorld->Problem().c_str());
    QVERIFY2(servers_.darkPlaces->Ready(), servers_.darkPlaces->Problem().c_str());
}

void RealServerManyServersTest::cleanupTestCase() {
    servers_ = {};
}

void RealServerManyServersTest::sayReachesEveryGameAtOnce() {
    WindowFixture window;
    for (const Watched& watched : kWatched) {
        RealServer& server = servers_.Of(watched.game);
        server.Pace(2); // the watcher's first round, then the say
        window.settings.watch.servers.append(
            {"127.0.0.1:" + QByteArray::number(server.port()) + ':' + watched.code,
             QString::fromLatin1(Name(watched.game)),
             {},
             kRconPassword});
    }
    window.settings.watch.interval = 3600;
    window.Open();
    DialogAnswer typed([](QDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("sendText"))->setText(QLatin1String(kText));
        dialog.accept();
    });
    window.boxes.answer = QStringLiteral("Send");
    window.Click(IDC_SERVERS_SAY);
    QCOMPARE(window.boxes.shown.size(), 1);
    QCOMPARE(window.boxes.shown[0].text,
             QStringLiteral("Send “say %1” to 3 servers?").arg(QLatin1String(kText)));
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QStringList results = Results(window);
            return results.size() == 3 && results.filter(QStringLiteral(": sending: ")).isEmpty();
        },
        15000));
    const QStringList results = Results(window);
    std::cerr << qPrintable(results.join(QStringLiteral("\n"))) << '\n';
    QCOMPARE(results.filter(QStringLiteral(": answered: ")).size(), 3);

    for (const Watched& watched : kWatched) {
        const RealServer& server = servers_.Of(watched.game);
        QFile file(kestrun::core::commandLogFile(kestrun::core::commandLogFolder(),
                                                 {"127.0.0.1", server.port(), watched.type}));
        QVERIFY2(file.open(QIODevice::ReadOnly), Name(watched.game));
        const QByteArray log = file.readAll();
        QVERIFY2(log.contains(QByteArray("say ") + kText), log.constData());
        QVERIFY2(!log.contains(kRconPassword), log.constData());
    }
}

// Nexuiz tells its 3 bots; OpenArena's status reply does not, so its 3 bots count as players.
void RealServerManyServersTest::thePlayersCountHumansAndTheBotsTheReplyTells() {
    using Column = WatchedServersModel::Column;
    WindowFixture window;
    for (const Watched& watched : kWatched) {
        RealServer& server = servers_.Of(watched.game);
        server.Pace();
        window.settings.watch.servers.append(
            {"127.0.0.1:" + QByteArray::number(server.port()) + ':' + watched.code,
             QString::fromLatin1(Name(watched.game)),
             {},
             {}});
    }
    window.settings.watch.interval = 3600;
    window.Open();
    QVERIFY(QTest::qWaitFor(
        [&] {
            return window.Column(IDC_SERVERS_LIST, Column::StateColumn) ==
                   QList<QByteArray>{"up", "up", "up"};
        },
        15000));
    QMap<QByteArray, QByteArray> players;
    const QList<QByteArray> names = window.Column(IDC_SERVERS_LIST, Column::NameColumn);
    const QList<QByteArray> cells = window.Column(IDC_SERVERS_LIST, Column::PlayersColumn);
    for (qsizetype i = 0; i < names.size(); ++i)
        players.insert(names[i], cells.value(i));
    QCOMPARE(players.value(Name(Game::DarkPlaces)),
             "0/" + QByteArray(darkplaces::kMaxClients) + " (3 bots)");
    QCOMPARE(players.value(Name(Game::OpenArena)),
             QByteArray::number(qsizetype(openarena::kBots.size())) + "/" + openarena::kMaxClients);
}

QTEST_MAIN(RealServerManyServersTest)
#include "ManyServersWindowTest.moc"
