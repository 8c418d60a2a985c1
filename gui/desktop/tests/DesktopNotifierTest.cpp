// SPDX-License-Identifier: GPL-3.0-or-later
// Notifications as the desktop's service receives them, on a bus daemon of the test's own with a
// stand-in service in this process; and the notifier without a service or without a bus.
#include "DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

namespace {

namespace core = kestrun::core;
using Alert = DesktopNotifier::ServerAlert;

constexpr int kEventBound = 10000; // ms: how long a message on a local bus may take at worst

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

// What the desktop's notification service would see: each Notify call, answered with a new
// number, or held unanswered for as long as the test wants.
class FakeNotifications : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
    };

    explicit FakeNotifications(QDBusConnection bus) : m_bus(std::move(bus)) {}

    bool Serve() {
        return m_bus.registerObject(kPath, this, QDBusConnection::ExportAllSlots) &&
               m_bus.registerService(kService);
    }
    ~FakeNotifications() override {
        m_bus.unregisterService(kService);
        m_bus.unregisterObject(kPath);
    }

    // What the desktop tells every client when the user clicks a notification.
    void Invoke(uint id, const QString& action) {
        QDBusMessage signal =
            QDBusMessage::createSignal(kPath, kService, QStringLiteral("ActionInvoked"));
        signal << id << action;
        m_bus.send(signal);
    }

    // Answers the calls held so far.
    void Release() {
        for (const QDBusMessage& message : std::as_const(m_held))
            m_bus.send(message.createReply(++m_lastId));
        m_held.clear();
    }

    QList<Call> calls;
    bool holdReplies = false;

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expireTimeout) {
        calls.append({appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout});
        emit Called();
        if (holdReplies) {
            setDelayedReply(true);
            m_held.append(message());
            return 0;
        }
        return ++m_lastId;
    }

signals:
    void Called();

private:
    QDBusConnection m_bus;
    QList<QDBusMessage> m_held;
    uint m_lastId = 40;
};

class DesktopNotifierTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void notificationArrives_data();
    void notificationArrives();
    void theBotsAreNamedBesideTheHumans_data();
    void theBotsAreNamedBesideTheHumans();
    void aServerReplacesItsOwnNotification();
    void nothingWaitsForTheAnswer();
    void aClickOpensItsServer_data();
    void aClickOpensItsServer();
    void withoutServiceNothingFails();
    void withoutBusNothingFails();
    void serverTitle_data();
    void serverTitle();

private:
    QTemporaryDir m_dir{QStringLiteral("/tmp/kestrun-bus-XXXXXX")}; // short: sun_path is small
    QProcess m_daemon;
    QString m_address;
};

// A bus of the test's own, with no service activation: the user's session and any notification
// daemon installed on the machine stay out of it.
void DesktopNotifierTest::initTestCase() {
    QVERIFY(m_dir.isValid());
    const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n"
               "  <type>session</type>\n"
               "  <listen>unix:dir=" +
               QFile::encodeName(m_dir.path()) +
               "</listen>\n"
               "  <auth>EXTERNAL</auth>\n"
               "  <policy context=\"default\">\n"
               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
               "    <allow eavesdrop=\"true\"/>\n"
               "    <allow own=\"*\"/>\n"
               "  </policy>\n"
               "</busconfig>\n");
    file.close();

    m_daemon.start(QStringLiteral(KESTRUN_DBUS_DAEMON),
                   {QStringLiteral("--config-file=") + config, QStringLiteral("--print-address"),
                    QStringLiteral("--nofork")});
    QVERIFY2(m_daemon.waitForStarted(), "dbus-daemon (package dbus) did not start");
    while (!m_daemon.canReadLine())
        QVERIFY2(m_daemon.waitForReadyRead(kEventBound), "dbus-daemon gave no address");
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    QVERIFY(!m_address.isEmpty());
    // The notifier's default bus is the session bus: this one, before anything connects to it.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    QVERIFY(QDBusConnection::sessionBus().isConnected());
}

void DesktopNotifierTest::cleanupTestCase() {
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        m_daemon.waitForFinished(kEventBound);
    }
}

void DesktopNotifierTest::notificationArrives_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QDateTime>("lastSeen");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("refused"); // the server's host refused the last round

    const QDateTime evening(QDate(2026, 12, 16), QTime(20, 41, 7));
    QTest::newRow("down") << int(core::Alert::WentDown) << evening
                          << QStringLiteral("Server down: My CTF")
                          << QStringLiteral("127.0.0.1:27960 has not answered since 20:41:07")
                          << QStringLiteral("network.disconnected") << false;
    QTest::newRow("down, never seen")
        << int(core::Alert::WentDown) << QDateTime() << QStringLiteral("Server down: My CTF")
        << QStringLiteral("127.0.0.1:27960 does not answer")
        << QStringLiteral("network.disconnected") << false;
    QTest::newRow("back") << int(core::Alert::CameBack) << QDateTime()
                          << QStringLiteral("Server back: My CTF")
                          << QStringLiteral("127.0.0.1:27960 answers again")
                          << QStringLiteral("network.connected") << false;
    QTest::newRow("full") << int(core::Alert::BecameFull) << QDateTime()
                          << QStringLiteral("Server full: My CTF")
                          << QStringLiteral("127.0.0.1:27960 has 16 of 16 players")
                          << QStringLiteral("network") << false;
    QTest::newRow("empty") << int(core::Alert::BecameEmpty) << QDateTime()
                           << QStringLiteral("Server empty: My CTF")
                           << QStringLiteral("127.0.0.1:27960 has no players left")
                           << QStringLiteral("network") << false;
    QTest::newRow("down, refused")
        << int(core::Alert::WentDown) << evening << QStringLiteral("Server down: My CTF")
        << QStringLiteral(
               "127.0.0.1:27960 has refused requests since 20:41:07: nothing listens on that port")
        << QStringLiteral("network.disconnected") << true;
    QTest::newRow("down, refused, never seen")
        << int(core::Alert::WentDown) << QDateTime() << QStringLiteral("Server down: My CTF")
        << QStringLiteral("127.0.0.1:27960 refuses requests: nothing listens on that port")
        << QStringLiteral("network.disconnected") << true;
}

void DesktopNotifierTest::theBotsAreNamedBesideTheHumans_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("players"); // the humans
    QTest::addColumn<int>("bots");
    QTest::addColumn<QString>("body");

    QTest::newRow("empty, 3 bots stay")
        << int(core::Alert::BecameEmpty) << 0 << 3
        << QStringLiteral("127.0.0.1:26000 has no human players left (3 bots)");
    QTest::newRow("empty, 1 bot stays")
        << int(core::Alert::BecameEmpty) << 0 << 1
        << QStringLiteral("127.0.0.1:26000 has no human players left (1 bot)");
    QTest::newRow("empty, no bots") << int(core::Alert::BecameEmpty) << 0 << 0
                                    << QStringLiteral("127.0.0.1:26000 has no players left");
    QTest::newRow("full of humans") << int(core::Alert::BecameFull) << 8 << 0
                                    << QStringLiteral("127.0.0.1:26000 has 8 of 8 players");
    QTest::newRow("full of humans, a bot over the limit")
        << int(core::Alert::BecameFull) << 8 << 1
        << QStringLiteral("127.0.0.1:26000 has 8 of 8 players (1 bot)");
}

void DesktopNotifierTest::theBotsAreNamedBesideTheHumans() {
    QFETCH(int, kind);
    QFETCH(int, players);
    QFETCH(int, bots);
    QFETCH(QString, body);
    DesktopNotifier::ServerAlert alert;
    alert.kind = core::Alert(kind);
    alert.server = QStringLiteral("DP");
    alert.address = QStringLiteral("127.0.0.1:26000");
    alert.players = players;
    alert.maxPlayers = 8;
    alert.bots = bots;
    QCOMPARE(DesktopNotifier::Body(alert), body);
}

void DesktopNotifierTest::notificationArrives() {
    QFETCH(int, kind);
    QFETCH(QDateTime, lastSeen);
    QFETCH(QString, summary);
    QFETCH(QString, body);
    QFETCH(QString, category);
    QFETCH(bool, refused);
    QDBusConnection serviceBus = QDBusConnection::connectToBus(m_address, QStringLiteral("svc"));
    FakeNotifications service(serviceBus);
    QVERIFY(service.Serve());
    DesktopNotifier notifier; // on the session bus, which is the test's
    QSignalSpy shown(&notifier, &DesktopNotifier::Shown);
    QSignalSpy notShown(&notifier, &DesktopNotifier::NotShown);

    notifier.Notify({core::Alert(kind), QStringLiteral("My CTF"), QStringLiteral("127.0.0.1:27960"),
                     lastSeen, 16, 16, refused});

    QVERIFY(shown.wait(kEventBound));
    QCOMPARE(shown.front().front().toUInt(), 41u);
    QCOMPARE(notShown.size(), 0);
    QCOMPARE(service.calls.size(), 1);
    const FakeNotifications::Call& call = service.calls.front();
    QCOMPARE(call.appName, QStringLiteral("Kestrun"));
    QCOMPARE(call.replacesId, 0u);
    QCOMPARE(call.appIcon, QStringLiteral("org.kestrun.Kestrun"));
    QCOMPARE(call.summary, summary);
    QCOMPARE(call.body, body);
    // A click on the notification is its "default" action.
    QCOMPARE(call.actions, (QStringList{QStringLiteral("default"), QStringLiteral("Open")}));
    QCOMPARE(call.expireTimeout, -1);
    QCOMPARE(call.hints.value(QStringLiteral("desktop-entry")).toString(),
             QStringLiteral("org.kestrun.Kestrun"));
    QCOMPARE(call.hints.value(QStringLiteral("category")).toString(), category);
    // The service takes the urgency as a byte and nothing else.
    const QVariant urgency = call.hints.value(QStringLiteral("urgency"));
    QCOMPARE(urgency.metaType(), QMetaType::fromType<uchar>());
    QCOMPARE(urgency.value<uchar>(), uchar(1));
}

void DesktopNotifierTest::aServerReplacesItsOwnNotification() {
    QDBusConnection serviceBus = QDBusConnection::connectToBus(m_address, QStringLiteral("svc"));
    FakeNotifications service(serviceBus);
    QVERIFY(service.Serve());
    DesktopNotifier notifier(QDBusConnection::connectToBus(m_address, QStringLiteral("client")));
    QSignalSpy shown(&notifier, &DesktopNotifier::Shown);
    const QString ctf = QStringLiteral("127.0.0.1:27960");
    const QString ffa = QStringLiteral("127.0.0.1:27961");

    notifier.Notify({core::Alert::WentDown, QStringLiteral("CTF"), ctf, {}, 0, 0});
    QVERIFY(shown.wait(kEventBound));
    notifier.Notify({core::Alert::WentDown, QStringLiteral("FFA"), ffa, {}, 0, 0});
    QVERIFY(shown.wait(kEventBound));
    notifier.Notify({core::Alert::CameBack, QStringLiteral("CTF"), ctf, {}, 0, 0});
    QVERIFY(shown.wait(kEventBound));

    QCOMPARE(service.calls.size(), 3);
    QCOMPARE(service.calls[0].replacesId, 0u);
    QCOMPARE(service.calls[1].replacesId, 0u);
    QCOMPARE(service.calls[2].replacesId, shown[0].front().toUInt());
}

void DesktopNotifierTest::aClickOpensItsServer_data() {
    QTest::addColumn<int>("idOffset"); // from the number the notification was given
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("opened"); // empty: nothing

    QTest::newRow("a click") << 0 << QStringLiteral("default") << QStringLiteral("127.0.0.1:27961");
    QTest::newRow("another program's") << 100 << QStringLiteral("default") << QString();
    QTest::newRow("another action") << 0 << QStringLiteral("inline-reply") << QString();
}

void DesktopNotifierTest::aClickOpensItsServer() {
    QFETCH(int, idOffset);
    QFETCH(QString, action);
    QFETCH(QString, opened);
    QDBusConnection serviceBus = QDBusConnection::connectToBus(m_address, QStringLiteral("svc"));
    FakeNotifications service(serviceBus);
    QVERIFY(service.Serve());
    DesktopNotifier notifier(QDBusConnection::connectToBus(m_address, QStringLiteral("client")));
    QSignalSpy shown(&notifier, &DesktopNotifier::Shown);
    QSignalSpy open(&notifier, &DesktopNotifier::OpenRequested);
    notifier.Notify({core::Alert::WentDown,
                     QStringLiteral("CTF"),
                     QStringLiteral("127.0.0.1:27960"),
                     {},
                     0,
                     0});
    QVERIFY(shown.wait(kEventBound));
    notifier.Notify({core::Alert::WentDown,
                     QStringLiteral("FFA"),
                     QStringLiteral("127.0.0.1:27961"),
                     {},
                     0,
                     0});
    QVERIFY(shown.wait(kEventBound));

    service.Invoke(shown.back().front().toUInt() + uint(idOffset), action);
    // A click on the first notification after it: signals keep their order, so once this one has
    // come, the one before has come too, or never will.
    service.Invoke(shown.front().front().toUInt(), QStringLiteral("default"));
    QStringList expected{QStringLiteral("127.0.0.1:27960")};
    if (!opened.isEmpty())
        expected.prepend(opened);
    QStringList seen;
    QVERIFY(QTest::qWaitFor(
        [&] {
            seen.clear();
            for (const QList<QVariant>& arguments : std::as_const(open))
                seen << arguments.front().toString();
            return seen.contains(QStringLiteral("127.0.0.1:27960"));
        },
        kEventBound));
    QCOMPARE(seen, expected);
}

// The call reaches a service that holds its answer, in this very thread: only a notifier that
// went back to the event loop at once lets it through, and the answer comes when it comes.
void DesktopNotifierTest::nothingWaitsForTheAnswer() {
    QDBusConnection serviceBus = QDBusConnection::connectToBus(m_address, QStringLiteral("svc"));
    FakeNotifications service(serviceBus);
    QVERIFY(service.Serve());
    service.holdReplies = true;
    DesktopNotifier notifier(QDBusConnection::connectToBus(m_address, QStringLiteral("client")));
    QSignalSpy shown(&notifier, &DesktopNotifier::Shown);
    QSignalSpy notShown(&notifier, &DesktopNotifier::NotShown);
    QSignalSpy called(&service, &FakeNotifications::Called);

    notifier.Notify({core::Alert::WentDown,
                     QStringLiteral("CTF"),
                     QStringLiteral("127.0.0.1:27960"),
                     {},
                     0,
                     0});

    QVERIFY(called.wait(kEventBound));
    QCOMPARE(shown.size(), 0);
    QCOMPARE(notShown.size(), 0);

    service.Release();

    QVERIFY(shown.wait(kEventBound));
    QCOMPARE(notShown.size(), 0);
}

// No service on the bus: each notification is told as not shown, nothing else happens, and a
// service that comes later gets the next one.
void DesktopNotifierTest::withoutServiceNothingFails() {
    DesktopNotifier notifier(QDBusConnection::connectToBus(m_address, QStringLiteral("client")));
    QSignalSpy shown(&notifier, &DesktopNotifier::Shown);
    QSignalSpy notShown(&notifier, &DesktopNotifier::NotShown);
    const Alert down{
        core::Alert::WentDown, QStringLiteral("CTF"), QStringLiteral("127.0.0.1:27960"), {}, 0, 0};

    notifier.Notify(down);
    notifier.Notify(down);

    QVERIFY(QTest::qWaitFor([&] { return notShown.size() == 2; }, kEventBound));
    QVERIFY2(notShown.front().front().toString().contains(kService),
             qPrintable(notShown.front().front().toString()));
    QCOMPARE(shown.size(), 0);

    QDBusConnection serviceBus = QDBusConnection::connectToBus(m_address, QStringLiteral("svc"));
    FakeNotifications service(serviceBus);
    QVERIFY(service.Serve());
    notifier.Notify(down);

    QVERIFY(shown.wait(kEventBound));
    QCOMPARE(service.calls.size(), 1);
}

void DesktopNotifierTest::withoutBusNothingFails() {
    QDBusConnection noBus = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"),
                                                          QStringLiteral("nobus"));
    QVERIFY(!noBus.isConnected());
    DesktopNotifier notifier(noBus);
    QSignalSpy shown(&notifier, &DesktopNotifier::Shown);
    QSignalSpy notShown(&notifier, &DesktopNotifier::NotShown);

    notifier.Notify({core::Alert::WentDown,
                     QStringLiteral("CTF"),
                     QStringLiteral("127.0.0.1:27960"),
                     {},
                     0,
                     0});

    QCOMPARE(notShown.size(), 0); // told later, never inside the caller's own call
    QVERIFY(notShown.wait(kEventBound));
    QVERIFY(!notShown.front().front().toString().isEmpty());
    QCOMPARE(shown.size(), 0);
}

void DesktopNotifierTest::serverTitle_data() {
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QByteArray>("ownName");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("expected");

    QTest::newRow("the user's name first")
        << QStringLiteral("My CTF") << QByteArray("^1Red") << int(core::GameType::Quake3)
        << QStringLiteral("My CTF");
    QTest::newRow("a blank name is none") << QStringLiteral("  ") << QByteArray("Plain")
                                          << int(core::GameType::Quake2) << QStringLiteral("Plain");
    QTest::newRow("Quake 3 colour codes")
        << QString() << QByteArray("^1Red^7 Server") << int(core::GameType::Quake3)
        << QStringLiteral("Red Server");
    QTest::newRow("DarkPlaces colour codes")
        << QString() << QByteArray("^x0F0Green^7 ^^caret") << int(core::GameType::DarkPlaces)
        << QStringLiteral("Green ^caret");
    QTest::newRow("QuakeWorld's coloured letters")
        << QString() << QByteArray("\xc1\xe2\xe3 \x12\x13") << int(core::GameType::QuakeWorld)
        << QStringLiteral("Abc 01");
    QTest::newRow("Latin-1 bytes") << QString() << QByteArray("Caf\xe9")
                                   << int(core::GameType::Quake2) << QStringLiteral(u"Caf\u00e9");
    QTest::newRow("no name: the address")
        << QString() << QByteArray() << int(core::GameType::Quake3)
        << QStringLiteral("127.0.0.1:27960");
    QTest::newRow("nothing but codes: the address")
        << QString() << QByteArray("^1 ^7") << int(core::GameType::Quake3)
        << QStringLiteral("127.0.0.1:27960");
}

void DesktopNotifierTest::serverTitle() {
    QFETCH(QString, displayName);
    QFETCH(QByteArray, ownName);
    QFETCH(int, type);
    QFETCH(QString, expected);

    QCOMPARE(DesktopNotifier::ServerTitle(displayName, ownName, core::GameType(type),
                                          QStringLiteral("127.0.0.1:27960")),
             expected);
}

QTEST_GUILESS_MAIN(DesktopNotifierTest)
#include "DesktopNotifierTest.moc"
