// SPDX-License-Identifier: GPL-3.0-or-later
// The watched servers' rounds go into the history's file as the window watches them, and a file
// that cannot be written stops the recording with one message while the watching goes on.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "WindowFixture.h"
#include "history/HistoryReader.h"
#include "history/HistoryRecorder.h"
#include "kestrun/core/HistoryStore.h"
#include "kestrun/testserver/TestServer.h"
#include "models/WatchedServersModel.h"
#include "resources/resource.h"
#include "session/ServerWatcher.h"
#include "watch/WatchedServers.h"

namespace core = kestrun::core;
namespace ts = kestrun::testserver;

namespace {

// A read of the views' reader, awaited as a window's handler awaits it.
template <typename Read>
auto Awaited(Read read) -> fw::Task<typename Read::Result> {
    co_return co_await std::move(read);
}

constexpr int kRoundLimitMs = 10000;

QByteArray Entry(const ts::TestServer& server, const char* type) {
    return "127.0.0.1:" + QByteArray::number(server.port()) + ':' + type;
}

// The rounds the file holds of `entry`, read as another process of the user would.
std::vector<core::HistoryRound> RoundsOf(const QString& dataHome, const QByteArray& entry) {
    core::HistoryStore store;
    if (!store.Open(dataHome.toStdString() + "/kestrun/history.sqlite").empty())
        return {};
    return store.Rounds(entry.toStdString(), 0, std::numeric_limits<std::int64_t>::max());
}

std::vector<core::PlayerSession> PlayedOn(const QString& dataHome, const QByteArray& entry) {
    core::HistoryStore store;
    if (!store.Open(dataHome.toStdString() + "/kestrun/history.sqlite").empty())
        return {};
    return store.PlayedOn(entry.toStdString(), 0, std::numeric_limits<std::int64_t>::max());
}

// Waits until every one of `entries` has had a round.
bool EachPolled(const QSignalSpy& polled, const QList<QByteArray>& entries) {
    return QTest::qWaitFor(
        [&] {
            for (const QByteArray& entry : entries) {
                bool seen = false;
                for (const QList<QVariant>& call : polled)
                    seen = seen || call.at(0).value<WatchedStatus>().entry == entry;
                if (!seen)
                    return false;
            }
            return true;
        },
        kRoundLimitMs);
}

} // namespace

class HistoryRecordingTest : public QObject {
    Q_OBJECT
private slots:
    void eachWatchedServersRoundIsRecorded();
    void aFolderThatCannotBeMadeStopsTheRecordingWithOneMessage();
    void roundsHandedOverJustBeforeClosingAreKept();
    void roundsPastTheirWeekBecomePoints();
    void roundsAgeAfterTheDaysSet();
    void theViewsReadWhatWasRecorded();
};

// Servers that answer, one of whose reply tells its bots, and one that stays silent: each has its
// round in the file, the silent one's down and why.
void HistoryRecordingTest::eachWatchedServersRoundIsRecorded() {
    struct Case {
        ts::Game game;
        const char* type;
        bool silent;
        core::HistoryRound expected; // server and at are checked apart; names as sessions
    };
    const std::vector<Case> cases = {
        {ts::Game::Quake3, "Q3", false, {{}, 0, true, "", "q3dm17", 4, -1, -1, 12, 0, {}}},
        {ts::Game::DarkPlaces, "??", false, {{}, 0, true, "", "basement", 4, 3, 1, 8, 0, {}}},
        {ts::Game::Quake3, "Q3", true, {{}, 0, false, "no reply", "", 0, -1, -1, -1, -1, {}}},
    };
    std::vector<std::unique_ptr<ts::TestServer>> servers;
    WindowFixture window;
    QList<QByteArray> entries;
    for (const Case& each : cases) {
        ts::Config config = ts::demoConfig(each.game);
        // One bot among four players, so that humans and bots cannot be taken for each other.
        for (auto& [key, value] : config.keys)
            if (key == "bots")
                value = "1";
        servers.push_back(std::make_unique<ts::TestServer>(config));
        if (each.silent)
            servers.back()->setFaults(ts::silence());
        entries << Entry(*servers.back(), each.type);
        window.settings.watch.servers.append({entries.back(), {}, {}, {}});
    }
    const std::int64_t before = QDateTime::currentSecsSinceEpoch();
    window.Open();
    window.Watcher().SetRoundTimeout(300);
    QSignalSpy polled(&window.Watcher(), &ServerWatcher::Polled);
    QVERIFY(EachPolled(polled, entries));

    const QString dataHome = window.dir.filePath(QStringLiteral("data"));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const QByteArray& entry = entries[qsizetype(i)];
        std::vector<core::HistoryRound> rounds;
        QVERIFY2(QTest::qWaitFor([&] { return !(rounds = RoundsOf(dataHome, entry)).empty(); },
                                 kRoundLimitMs),
                 entry.constData());
        core::HistoryRound round = rounds.front();
        QCOMPARE(round.server, entry.toStdString());
        QVERIFY(round.at >= before && round.at <= QDateTime::currentSecsSinceEpoch());
        if (round.up) {
            QVERIFY(round.pingMs >= 0);
            round.pingMs = 0;
        }
        core::HistoryRound expected = cases[i].expected;
        expected.server = round.server;
        expected.at = round.at;
        QVERIFY2(round == expected, entry.constData());

        // Each player of its reply has a session on it, by the name and score as sent.
        std::vector<std::pair<std::string, int>> sent, kept;
        if (!cases[i].silent)
            for (const ts::Player& player : servers[i]->config().players)
                sent.emplace_back(player.name, player.score);
        for (const core::PlayerSession& session : PlayedOn(dataHome, entry))
            kept.emplace_back(session.name, session.bestScore);
        std::ranges::sort(sent);
        std::ranges::sort(kept);
        QVERIFY2(kept == sent, entry.constData());
    }
    QVERIFY(window.Text(IDC_STATUS).indexOf("history") < 0);
}

// The data folder lies under a regular file, so that it cannot be made even by root, who ignores
// a folder's modes: one message, and the Servers tab goes on showing its rounds.
void HistoryRecordingTest::aFolderThatCannotBeMadeStopsTheRecordingWithOneMessage() {
    ts::TestServer server(ts::demoConfig(ts::Game::Quake3));
    WindowFixture window;
    QFile blocker(window.dir.filePath(QStringLiteral("not-a-folder")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    window.dataHome = blocker.fileName() + QStringLiteral("/data");
    const QByteArray entry = Entry(server, "Q3");
    window.settings.watch.servers = {{entry, {}, {}, {}}};
    window.Open();
    QSignalSpy reported(window.Watched(), &WatchedServers::Reported);
    QSignalSpy polled(&window.Watcher(), &ServerWatcher::Polled);
    for (int round = 0; round < 3; ++round) {
        const qsizetype before = polled.size();
        window.Watcher().AskSoon(entry);
        QVERIFY(QTest::qWaitFor([&] { return polled.size() > before; }, kRoundLimitMs));
        QVERIFY(QTest::qWaitFor([&] { return !reported.isEmpty(); }, kRoundLimitMs));
    }
    QTest::qWait(200); // a second message would have come by now
    QCOMPARE(reported.size(), 1);
    const QByteArray said = reported.front().at(0).toByteArray();
    QVERIFY2(said.startsWith("The history is no longer recorded: "), said.constData());
    QCOMPARE(window.Text(IDC_STATUS), said);
    QCOMPARE(window.Column(IDC_SERVERS_LIST, WatchedServersModel::StateColumn).value(0),
             QByteArray("up"));
}

// Closing goes straight after the last results, before the event loop turns again: the recorder
// still writes them all and closes the file.
void HistoryRecordingTest::roundsHandedOverJustBeforeClosingAreKept() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit());
    const QList<QByteArray> entries = {"127.0.0.1:27960:Q3", "127.0.0.1:27500:QW"};
    {
        HistoryRecorder recorder;
        for (const QByteArray& entry : entries) {
            WatchedStatus status;
            status.entry = entry;
            status.at = QDateTime::currentDateTime();
            recorder.Record(status);
        }
    }
    for (const QByteArray& entry : entries)
        QCOMPARE(RoundsOf(dir.path(), entry).size(), std::size_t(1));
}

// A file that holds a round of eight days ago: the window's first round turns it into a point.
void HistoryRecordingTest::roundsPastTheirWeekBecomePoints() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit());
    const QByteArray entry = "127.0.0.1:27960:Q3";
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    const std::int64_t old = now - 8 * core::kDay;
    {
        core::HistoryStore store;
        QCOMPARE(store.Open(dir.path().toStdString() + "/kestrun/history.sqlite"), std::string());
        core::HistoryRound round;
        round.server = entry.toStdString();
        round.at = old;
        round.up = true;
        round.players = 3;
        QCOMPARE(store.Record(round), std::string());
    }
    {
        HistoryRecorder recorder;
        WatchedStatus status;
        status.entry = entry;
        status.at = QDateTime::fromSecsSinceEpoch(now);
        recorder.Record(status);
    }
    core::HistoryStore store;
    QCOMPARE(store.Open(dir.path().toStdString() + "/kestrun/history.sqlite"), std::string());
    QVERIFY(store.Rounds(entry.toStdString(), 0, now - core::kDay).empty());
    const std::vector<core::SeriesPoint> points =
        store.Series(entry.toStdString(), old - 3600, old + 3600);
    QVERIFY(!points.empty());
}

// The views' reader finds no file without making one, then reads what the recorder wrote.
void HistoryRecordingTest::theViewsReadWhatWasRecorded() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit());
    const QByteArray entry = "127.0.0.1:27960:Q3";
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    HistoryReader reader;
    const auto none = fw::Wait(Awaited(reader.Series(entry.toStdString(), 0, now + 1)));
    QVERIFY2(none.error.contains(QStringLiteral("does not exist")), qPrintable(none.error));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("kestrun/history.sqlite"))));

    {
        HistoryRecorder recorder;
        WatchedStatus status;
        status.entry = entry;
        status.at = QDateTime::fromSecsSinceEpoch(now);
        status.state = kestrun::StatusSweep::answered;
        status.summary.players = 1;
        status.players = {{"^1Rail^7God", 3}};
        recorder.Record(status);
    }
    const auto series = fw::Wait(Awaited(reader.Series(entry.toStdString(), now - 60, now + 60)));
    QCOMPARE(series.error, QString());
    QCOMPARE(series.rows.size(), std::size_t(1));
    QCOMPARE(series.rows.front().playersMax, 1);
    const auto found = fw::Wait(Awaited(reader.Sessions("railgod")));
    QCOMPARE(found.rows.size(), std::size_t(1));
    QCOMPARE(found.rows.front().server, entry.toStdString());
    QCOMPARE(
        fw::Wait(Awaited(reader.PlayedOn(entry.toStdString(), now - 60, now + 60))).rows.size(),
        std::size_t(1));
}

// Kept whole for two days instead of the week: a round of three days ago becomes a point at the
// first round, one of yesterday stays whole.
void HistoryRecordingTest::roundsAgeAfterTheDaysSet() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit());
    const std::string file = dir.path().toStdString() + "/kestrun/history.sqlite";
    const QByteArray entry = "127.0.0.1:27960:Q3";
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    {
        core::HistoryStore store;
        QCOMPARE(store.Open(file), std::string());
        for (const std::int64_t daysAgo : {3, 1}) {
            core::HistoryRound round;
            round.server = entry.toStdString();
            round.at = now - daysAgo * core::kDay;
            round.up = true;
            QCOMPARE(store.Record(round), std::string());
        }
    }
    {
        HistoryRecorder recorder;
        recorder.KeepRoundsFor(2 * core::kDay);
        WatchedStatus status;
        status.entry = entry;
        status.at = QDateTime::fromSecsSinceEpoch(now);
        recorder.Record(status);
    }
    const std::vector<core::HistoryRound> rounds = RoundsOf(dir.path(), entry);
    std::vector<std::int64_t> times;
    for (const core::HistoryRound& round : rounds)
        times.push_back(round.at);
    QCOMPARE(times, (std::vector<std::int64_t>{now - core::kDay, now}));
}

QTEST_MAIN(HistoryRecordingTest)
#include "HistoryRecordingTest.moc"
