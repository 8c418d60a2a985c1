// SPDX-License-Identifier: GPL-3.0-or-later
// The History menu over a file made with injected times: the players search by part of a name,
// with or without its colour codes, and where the name is now; who played today on one server;
// forgetting a server (asked first) and what is older than some days (the file shrinks); and
// which server "this server" is.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QAction>
#include <QDateTime>
#include <QDialog>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include "ModalAnswers.h"
#include "WindowFixture.h"
#include "history/HistoryRecorder.h"
#include "kestrun/core/HistoryStore.h"
#include "kestrun/testserver/TestServer.h"
#include "models/WatchedServersModel.h"
#include "resources/resource.h"
#include "seen/HistoryTarget.h"
#include "seen/PlayersDialog.h"
#include "seen/SeenNames.h"
#include "seen/SessionListModel.h"
#include "session/ServerWatcher.h"
#include "views/ReportView.h"
#include "views/ServersPanel.h"
#include "watch/WatchedServers.h"

namespace core = kestrun::core;
namespace ts = kestrun::testserver;

namespace {

// Upper bound for each wait in these tests; qWaitFor returns as soon as its condition holds, so
// the full ten seconds pass only on a failure.
constexpr int kRoundLimitMs = 10000;
const QByteArray kElsewhere = "10.0.0.2:26000:DP"; // never asked: only in the file
// Without its codes this reads "Mordred", the very name WriteHistory puts on the other server, so
// a plain query finds both while a query with codes tells them apart.
constexpr const char* kCoded = "^1Mor^2dred";      // on the watched server, now too

// Members are initialised in the order they are declared, so `now` and `midnight` must stay above
// the times worked out from them.
struct Times {
    std::int64_t now = QDateTime::currentSecsSinceEpoch();
    std::int64_t midnight = QDateTime::currentDateTime().date().startOfDay().toSecsSinceEpoch();
    // Two minutes ago, but never before midnight: at 00:01:00, `now - 120` would be 23:59:00 of
    // the day before, so midnight itself is taken.
    std::int64_t today = std::max(midnight, now - 120);
    // Counted from midnight, not from `now`, so it falls on the previous day whatever the hour the
    // test runs, and is still less than two days old.
    std::int64_t yesterday = midnight - 3 * core::kHour;
    std::int64_t daysAgo = now - 3 * core::kDay;
};

// Must name the same file the window uses under its data home, as the tests write it before the
// window opens and read it back while it is open.
std::filesystem::path FileIn(const QString& dataHome) {
    return dataHome.toStdString() + "/kestrun/history.sqlite";
}

core::HistoryRound Round(const QByteArray& server, std::int64_t at,
                         std::vector<std::string> names) {
    core::HistoryRound round;
    round.server = server.toStdString();
    round.at = at;
    round.up = true;
    round.map = "q3dm17";
    round.maxPlayers = 16;
    for (std::string& name : names)
        round.names.push_back({std::move(name), 3});
    // Counted from the filled list, so the number of players and the names of a round always
    // agree.
    round.players = static_cast<int>(round.names.size());
    return round;
}

// The watched server: yesterday Zed and the coded name, today the coded name and Today. The
// other server, three days ago: the name without codes, and `padding` more rounds, so that
// forgetting them frees pages.
void WriteHistory(const QString& dataHome, const QByteArray& watched, const Times& t,
                  int padding = 0) {
    // Local to this function, so this store is gone before Window::Open goes on to open the window
    // over the same file. A failing QCOMPARE leaves only this function: the caller continues, with
    // the test already marked as failed.
    core::HistoryStore store;
    QCOMPARE(store.Open(FileIn(dataHome)), std::string());
    QCOMPARE(store.Record(Round(watched, t.yesterday, {kCoded, "Zed"})), std::string());
    QCOMPARE(store.Record(Round(watched, t.today, {kCoded, "Today"})), std::string());
    std::vector<core::HistoryRound> old;
    // Runs padding + 1 times, so the round at `daysAgo` is written even without padding. Further
    // rounds go back 30 s each: with 2000 the last is 60000 s, nearly 17 hours, earlier. The
    // 200-letter names give the file its bulk.
    for (int i = 0; i <= padding; ++i)
        old.push_back(Round(kElsewhere, t.daysAgo - 30 * i,
                            {"Mordred", "Other " + std::string(200, char('a' + i % 26))}));
    QCOMPARE(store.Record(old), std::string());
}

// A set folds repeated sessions of one name on one server into a single pair, so the result tells
// who is present, not how often.
std::set<std::pair<std::string, std::string>> NamesAndServers(const PlayersDialog& players) {
    std::set<std::pair<std::string, std::string>> found;
    for (const SessionListModel::Row& row : players.Sessions().Rows())
        found.insert({row.session.name, row.session.server});
    return found;
}

// The order of members matters: `entry` needs the port of the `server` above it, and `window`,
// declared last, is destroyed first, while the server it polls still exists.
struct Window {
    ts::TestServer server{[] {
        ts::Config config = ts::demoConfig(ts::Game::Quake3);
        // The only player now on the server bears the coded name, which is what lets the search
        // say where that name is now.
        config.players = {{1, 5, 1, 20, kCoded}};
        return config;
    }()};
    QByteArray entry = "127.0.0.1:" + QByteArray::number(server.port()) + ":Q3";
    Times t;
    WindowFixture window;

    // Opens the window watching the test server, once it has had a round.
    bool Open(int padding = 0) {
        // The data home, the history file and the watched list must all be in place before
        // window.Open().
        window.dataHome = window.dir.filePath(QStringLiteral("data"));
        WriteHistory(window.dataHome, entry, t, padding);
        window.settings.watch.servers = {{entry, QStringLiteral("Watched one"), {}, {}}};
        window.Open();
        window.Watcher().SetRoundTimeout(300);
        // Made before AskSoon, so the Polled signal of the round asked for cannot be missed. Open
        // returns false when no round ends within the limit.
        QSignalSpy polled(&window.Watcher(), &ServerWatcher::Polled);
        window.Watcher().AskSoon(entry);
        return QTest::qWaitFor([&] { return !polled.isEmpty(); }, kRoundLimitMs);
    }
    // The Servers tab shown, the watched server chosen in it.
    void ChooseWatched() const {
        // Both steps count: historyTarget takes the chosen server only while the Servers tab is
        // shown. The watched list has one entry, hence row 0.
        window.dlg->findChild<QTabWidget*>(QLatin1String(IDC_MAIN_TABS))
            ->setCurrentWidget(window.Find<ServersPanel>(IDC_SERVERS_PANEL));
        ReportView* list = window.List(IDC_SERVERS_LIST);
        list->setCurrentIndex(list->model()->index(0, 0));
    }
    // Looked up by object name, so the result is null while no such dialog exists under the main
    // window; callers check it before use.
    PlayersDialog* Players() const {
        return window.dlg->findChild<PlayersDialog*>(QLatin1String(seen::kPlayersDialog));
    }
    void Trigger(const char* action) const {
        window.dlg->findChild<QAction*>(QLatin1String(action))->trigger();
    }
    // Forgets through the menu while the Servers tab shows the watched server chosen.
    QString Forget(const char* action) {
        ChooseWatched();
        // Listens before the action is triggered, so a quick answer is not lost. The signal's
        // first argument is the message returned; after a time-out the string is null and the
        // caller's comparison fails. Whatever the action asks must have its answer set up
        // beforehand.
        QSignalSpy forgot(window.Watched()->Recorder(), &HistoryRecorder::Forgot);
        Trigger(action);
        if (!QTest::qWaitFor([&] { return !forgot.isEmpty(); }, kRoundLimitMs))
            return {};
        return forgot.front().at(0).toString();
    }
};

} // namespace

// Each test that needs a window builds its own Window, with its own server and history file, so
// what one test forgets is not missed by another.
class PlayersSearchTest : public QObject {
    Q_OBJECT
private slots:
    void searchFindsPartsOfNamesWithOrWithoutCodes_data();
    void searchFindsPartsOfNamesWithOrWithoutCodes();
    void playedTodayLeavesYesterdayOut();
    void forgetThisServerAsksFirst();
    void forgetOlderThanKeepsTheRecentAndShrinksTheFile();
    void thisServerIsTheChosenOrTheNamed_data();
    void thisServerIsTheChosenOrTheNamed();
};

void PlayersSearchTest::searchFindsPartsOfNamesWithOrWithoutCodes_data() {
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<int>("codedSessions");   // of the coded name on the watched server
    QTest::addColumn<bool>("plainElsewhere"); // "Mordred" on the other server
    QTest::addColumn<QString>("summary");
    // Three sessions: the coded name yesterday and today, and "Mordred" once elsewhere. They make
    // two names, since the coded and the plain spelling count separately.
    QTest::newRow("part, no codes")
        << QByteArray("mord") << 2 << true << QStringLiteral("3 sessions of 2 names on 2 servers.");
    // A query with codes is held against the name as sent, ignoring case: "^1mor^2D" is in
    // "^1Mor^2dred" but not in "Mordred".
    QTest::newRow("codes as sent") << QByteArray("^1mor^2D") << 2 << false
                                   << QStringLiteral("2 sessions of 1 name on 1 server.");
    QTest::newRow("nobody") << QByteArray("nobody") << 0 << false
                            << QStringLiteral("No player of that name was seen.");
}

void PlayersSearchTest::searchFindsPartsOfNamesWithOrWithoutCodes() {
    QFETCH(QByteArray, query);
    QFETCH(int, codedSessions);
    QFETCH(bool, plainElsewhere);
    QFETCH(QString, summary);
    Window w;
    QVERIFY(w.Open());
    w.Trigger(ID_FIND_PLAYER);
    PlayersDialog* players = w.Players();
    QVERIFY(players && players->isVisible());
    QVERIFY(!players->isModal());
    // Typed, then the pause: the search runs by itself.
    w.window.Type(seen::kPlayersName, query);
    // Waits for the final text itself, so the test does not depend on how long the pause after
    // typing is.
    QVERIFY(QTest::qWaitFor([&] { return players->Summary() == summary; }, kRoundLimitMs));
    int coded = 0;
    bool plain = false;
    for (const SessionListModel::Row& row : players->Sessions().Rows()) {
        if (row.session.name == kCoded) {
            ++coded;
            QCOMPARE(row.session.server, w.entry.toStdString());
            QCOMPARE(row.server, QStringLiteral("Watched one"));
            // Holds for yesterday's session too: this column tells where the name is at present,
            // not where the session was.
            QCOMPARE(row.now, QStringLiteral("Watched one"));
        } else {
            QCOMPARE(row.session.name, std::string("Mordred"));
            QCOMPARE(row.session.server, kElsewhere.toStdString());
            // A server that is not watched has no title, so its address stands in, without the
            // game type.
            QCOMPARE(row.server, QStringLiteral("10.0.0.2:26000"));
            QCOMPARE(row.now, QString());
            plain = true;
        }
    }
    QCOMPARE(coded, codedSessions);
    QCOMPARE(plain, plainElsewhere);
    // The name column draws the codes from the bytes as sent, and shows the text without them.
    if (coded > 0) {
        // Only with rows found: for "nobody" the list is empty and has no row 0 to read.
        const QModelIndex first = w.window.List(seen::kPlayersList)->model()->index(0, 0);
        QVERIFY(first.data().toString().indexOf(QLatin1Char('^')) < 0);
    }
}

void PlayersSearchTest::playedTodayLeavesYesterdayOut() {
    Window w;
    QVERIFY(w.Open());
    // The choice comes first, since the action takes its server from the Servers tab.
    w.ChooseWatched();
    w.Trigger(ID_PLAYED_TODAY);
    PlayersDialog* players = w.Players();
    QVERIFY(players);
    QVERIFY(QTest::qWaitFor([&] { return !players->Summary().isEmpty(); }, kRoundLimitMs));
    const std::set<std::pair<std::string, std::string>> found = NamesAndServers(*players);
    const std::string server = w.entry.toStdString();
    QVERIFY(found.count({kCoded, server}) == 1);
    QVERIFY(found.count({"Today", server}) == 1);
    QVERIFY(found.count({"Zed", server}) == 0);
    // Left out on two counts: it was on another server, and three days ago.
    QVERIFY(found.count({"Mordred", kElsewhere.toStdString()}) == 0);
}

void PlayersSearchTest::forgetThisServerAsksFirst() {
    Window w;
    QVERIFY(w.Open());
    // One second past the last written round: both written rounds fall inside, while rounds
    // recorded since the window opened normally come later and do not change the counts.
    const std::int64_t injected = w.t.today + 1;
    auto keptOfWatched = [&] {
        core::HistoryStore store;
        // A file that cannot be read must not look like a forgotten server, so the result is a
        // number that matches neither the 6 nor the 0 expected below.
        if (!store.OpenForReading(FileIn(w.window.dataHome)).empty())
            return std::size_t(1000);
        return store.Rounds(w.entry.toStdString(), 0, injected).size() +
               store.PlayedOn(w.entry.toStdString(), 0, injected).size();
    };
    QCOMPARE(keptOfWatched(), std::size_t(2 + 4)); // two rounds; Zed, Today and two of the coded

    w.window.boxes.answer = QStringLiteral("Cancel");
    w.ChooseWatched();
    w.Trigger(ID_FORGET_SERVER);
    QCOMPARE(w.window.boxes.shown.size(), 1);
    QVERIFY(w.window.boxes.shown.front().text.contains(QStringLiteral("Watched one")));
    QVERIFY(w.window.boxes.shown.front().text.contains(QStringLiteral("cannot be undone")));
    // After Cancel there is no signal to wait for; the pause gives a forgetting started by mistake
    // time to reach the file before the count.
    QTest::qWait(200);
    QCOMPARE(keptOfWatched(), std::size_t(2 + 4)); // two rounds; Zed, Today and two of the coded

    w.window.boxes.answer = QStringLiteral("Forget");
    const QString said = w.Forget(ID_FORGET_SERVER);
    QCOMPARE(said, QStringLiteral("The history of Watched one is forgotten."));
    QCOMPARE(w.window.Text(IDC_STATUS), said.toUtf8());
    QCOMPARE(keptOfWatched(), std::size_t(0));
    core::HistoryStore store;
    QCOMPARE(store.OpenForReading(FileIn(w.window.dataHome)), std::string());
    // The other server keeps its single round, with two names in it: "Mordred" and the long
    // "Other" one.
    QCOMPARE(store.PlayedOn(kElsewhere.toStdString(), 0, w.t.now).size(), std::size_t(2));
}

void PlayersSearchTest::forgetOlderThanKeepsTheRecentAndShrinksTheFile() {
    Window w;
    QVERIFY(w.Open(2000));
    const std::uintmax_t before = std::filesystem::file_size(FileIn(w.window.dataHome));
    // Set up before Forget triggers the action, so that it is there to fill in and accept the
    // dialog when it opens.
    DialogAnswer answer([](QDialog& dialog) {
        // Two days lies between the two groups: the padded rounds are at least three days old,
        // yesterday's round little more than one at most.
        dialog.findChild<QSpinBox*>(QLatin1String(seen::kForgetDays))->setValue(2);
        dialog.accept();
    });
    const QString said = w.Forget(ID_FORGET_OLDER);
    QCOMPARE(answer.opened, 1);
    QCOMPARE(said, QStringLiteral("The history older than 2 days is forgotten."));
    core::HistoryStore store;
    QCOMPARE(store.OpenForReading(FileIn(w.window.dataHome)), std::string());
    QCOMPARE(store.Rounds(kElsewhere.toStdString(), 0, w.t.now).size(), std::size_t(0));
    QCOMPARE(store.Rounds(w.entry.toStdString(), 0, w.t.today + 1).size(), std::size_t(2));
    const std::uintmax_t after = std::filesystem::file_size(FileIn(w.window.dataHome));
    // SQLite keeps the pages of deleted rows in the file until a vacuum, so deleting the 2001 old
    // rounds would not by itself pass this check.
    QVERIFY2(after < before / 2,
             qPrintable(QStringLiteral("%1 bytes, then %2").arg(before).arg(after)));
}

void PlayersSearchTest::thisServerIsTheChosenOrTheNamed_data() {
    QTest::addColumn<bool>("serversShown");
    QTest::addColumn<QByteArray>("chosen");
    QTest::addColumn<QByteArray>("named");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray watched = "127.0.0.1:27960:Q3";
    QTest::newRow("Servers tab: its choice") << true << watched << QByteArray("h:1:QW") << watched;
    // With the tab shown there is no falling back on the named server: no choice gives no target.
    QTest::newRow("Servers tab, none chosen")
        << true << QByteArray() << QByteArray("h:1:QW") << QByteArray();
    QTest::newRow("main view: its server")
        << false << watched << QByteArray("h:1:QW") << QByteArray("h:1:QW");
    QTest::newRow("main view, game not known: the watched")
        << false << QByteArray() << QByteArray("127.0.0.1:27960:??") << watched;
    QTest::newRow("main view, nothing named") << false << watched << QByteArray() << QByteArray();
}

void PlayersSearchTest::thisServerIsTheChosenOrTheNamed() {
    QFETCH(bool, serversShown);
    QFETCH(QByteArray, chosen);
    QFETCH(QByteArray, named);
    QFETCH(QByteArray, expected);
    // Called directly, without a window. "h:2:QW" differs from the named "h:1:QW" only in its
    // port, so the main view rows also show that a named server need not be watched.
    QCOMPARE(historyTarget(serversShown, chosen, named, {"127.0.0.1:27960:Q3", "h:2:QW"}),
             expected);
}

// The Q_OBJECT class is defined in this .cpp, so the moc output has to be included below, after
// the class.
QTEST_MAIN(PlayersSearchTest)
#include "PlayersSearchTest.moc"
