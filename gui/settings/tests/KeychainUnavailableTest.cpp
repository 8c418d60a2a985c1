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

QTEST_GUILESS_MAIN(KeychainUnavailableTest)
#include "KeychainUnavailableTest.moc"
