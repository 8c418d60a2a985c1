// SPDX-License-Identifier: GPL-3.0-or-later
// The watcher alone: each server's outcome comes as soon as it is known, and its next turn counts
// from then, however long another server of its round stays silent.
#include <QSignalSpy>
#include <QTest>

#include "kestrun/testserver/TestServer.h"
#include "session/ServerWatcher.h"

namespace ts = kestrun::testserver;

namespace {

QByteArray Entry(const ts::TestServer& server) {
    return "127.0.0.1:" + QByteArray::number(server.port()) + ":Q3";
}

} // namespace

class ServerWatcherTest : public QObject {
    Q_OBJECT
private slots:
    void aSilentServerHoldsBackNoOtherOfItsRound();
};

// Both are asked in one round. The answering one is told at once and asked again an interval
// (2 s) later, while the silent one still waits out its 3 s.
void ServerWatcherTest::aSilentServerHoldsBackNoOtherOfItsRound() {
    ts::TestServer silent(ts::demoConfig(ts::Game::Quake3));
    silent.setFaults(ts::silence());
    ts::TestServer talking(ts::demoConfig(ts::Game::Quake3));
    ServerWatcher watcher;
    watcher.SetRoundTimeout(3000);
    watcher.SetInterval(2);
    QList<WatchedStatus> polled;
    connect(&watcher, &ServerWatcher::Polled, this,
            [&](const WatchedStatus& status) { polled.append(status); });
    watcher.SetServers({Entry(silent), Entry(talking)});

    QVERIFY(QTest::qWaitFor([&] { return polled.size() >= 2; }, 10000));
    QCOMPARE(polled.at(0).entry, Entry(talking));
    QVERIFY(polled.at(0).Answered());
    QCOMPARE(polled.at(1).entry, Entry(talking)); // its second turn, before the silent one's end
    QVERIFY(polled.at(1).Answered());
    QVERIFY(QTest::qWaitFor([&] { return polled.size() >= 3; }, 10000));
    QCOMPARE(polled.at(2).entry, Entry(silent));
    QCOMPARE(polled.at(2).state, kestrun::StatusSweep::no_reply);
}

QTEST_GUILESS_MAIN(ServerWatcherTest)
#include "ServerWatcherTest.moc"
