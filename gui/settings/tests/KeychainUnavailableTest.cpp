// SPDX-License-Identifier: GPL-3.0-or-later
// The secret store without a session bus: every call fails at once with a reason.
#include "SecretStore.h"

#include <QTest>

using Entries = QHash<QByteArray, QByteArray>;

class KeychainUnavailableTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void readWithoutBus();
    void writeWithoutBus_data();
    void writeWithoutBus();
    void reachabilityWithoutBus();
};

void KeychainUnavailableTest::initTestCase() {
    // CTest sets this too; here it keeps a run by hand away from the user's own keyring.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
}

void KeychainUnavailableTest::readWithoutBus() {
    KeychainSecretStore store;

    QCOMPARE(store.ReadAll({"a.example.net:27500:QW", "b.example.net:27910:Q2"}), Entries());
    // The service's own reason, in one line, rather than the wait running out.
    QVERIFY(!store.LastError().isEmpty());
    QVERIFY(!store.LastError().startsWith(QStringLiteral("no answer")));
    QVERIFY(!store.LastError().contains(QLatin1Char('\n')));
}

void KeychainUnavailableTest::writeWithoutBus_data() {
    QTest::addColumn<QByteArray>("secret");

    QTest::newRow("write") << QByteArray("pw");
    QTest::newRow("delete") << QByteArray();
}

void KeychainUnavailableTest::writeWithoutBus() {
    QFETCH(QByteArray, secret);
    KeychainSecretStore store;

    QVERIFY(!store.Write("a.example.net:27500:QW", secret));
    QVERIFY(!store.LastError().isEmpty());
}

// Asked whether it is there at all, the store says no with the service's reason, within its bound
// and without the caller waiting for it.
void KeychainUnavailableTest::reachabilityWithoutBus() {
    KeychainSecretStore store(QStringLiteral("Kestrun"), std::chrono::seconds(5));
    QObject context;
    QStringList answers;
    store.CheckReachable(&context, [&](const QString& error) { answers << error; });
    QVERIFY(answers.isEmpty());

    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 1, 6000);
    QVERIFY(!answers[0].isEmpty());
    QVERIFY2(!answers[0].startsWith(QStringLiteral("no answer")), qPrintable(answers[0]));
    QTest::qWait(100);
    QCOMPARE(answers.size(), 1);
}

QTEST_GUILESS_MAIN(KeychainUnavailableTest)
#include "KeychainUnavailableTest.moc"
