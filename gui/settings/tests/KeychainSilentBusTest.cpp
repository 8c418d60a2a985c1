// SPDX-License-Identifier: GPL-3.0-or-later
// The secret store when the session bus takes the connection and never says a word, as a locked
// keyring waiting on an unlock prompt that nobody answers: every call ends at the bound. A process
// of its own, as the jobs left waiting hold up every later one in it.
#include "SecretStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

using Entries = QHash<QByteArray, QByteArray>;

class KeychainSilentBusTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyCallEndsAtTheBound();
    void cleanupTestCase();

private:
    QTemporaryDir m_dir{QStringLiteral("/tmp/kestrun-bus-XXXXXX")}; // short: sun_path is small
    int m_listener = -1;
};

// A listening socket that is never accepted: connecting succeeds, and then nothing comes.
void KeychainSilentBusTest::initTestCase() {
    QVERIFY(m_dir.isValid());
    QByteArray path = QFile::encodeName(m_dir.filePath(QStringLiteral("bus")));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    QVERIFY(size_t(path.size()) < sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    m_listener = socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(m_listener >= 0);
    QCOMPARE(bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    QCOMPARE(listen(m_listener, 16), 0);
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + path);
}

void KeychainSilentBusTest::everyCallEndsAtTheBound() {
    KeychainSecretStore store(QStringLiteral("Kestrun"), std::chrono::milliseconds(300));
    const QString timedOut = QStringLiteral("no answer from the secret service within 0.3 s");

    QCOMPARE(store.ReadAll({"a.example.net:27500:QW", "b.example.net:27910:Q2"}), Entries());
    QCOMPARE(store.LastError(), timedOut);

    QVERIFY(!store.WriteAll({{"a.example.net:27500:QW", "pw"}, {"b.example.net:27910:Q2", {}}}));
    QCOMPARE(store.LastError(), timedOut);

    QObject context;
    QStringList answers;
    store.CheckReachable(&context, [&](const QString& error) { answers << error; });
    QTRY_COMPARE_WITH_TIMEOUT(answers, QStringList{timedOut}, 5000);
}

void KeychainSilentBusTest::cleanupTestCase() {
    if (m_listener >= 0)
        close(m_listener);
}

QTEST_GUILESS_MAIN(KeychainSilentBusTest)
#include "KeychainSilentBusTest.moc"
