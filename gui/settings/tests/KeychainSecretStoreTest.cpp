// Against a real GNOME Keyring: run through scripts/with-keyring.sh, which gives the test a
// private D-Bus session and keyring of its own.
#include "SecretStore.h"
#include "SettingsFile.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using Entries = QHash<QByteArray, QByteArray>;

class KeychainSecretStoreTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void writesAndReadsBack();
    void emptySecretDeletes();
    void filedUnderServiceAndStoredForm();
    void settingsRoundTrip();
};

void KeychainSecretStoreTest::initTestCase() {
    // Anywhere else these entries would land in the keyring of whoever runs the test.
    if (qgetenv("KESTRUN_PRIVATE_KEYRING") != "1")
        QFAIL("run this test through scripts/with-keyring.sh");
}

void KeychainSecretStoreTest::writesAndReadsBack() {
    KeychainSecretStore store;
    const QByteArray binary("p:w\xff\x80 \x01\x00z", 9);

    QVERIFY2(
        store.WriteAll({{"127.0.0.1:27960:Q3", binary}, {"quake.example.net:27500:QW", "first"}}),
        qPrintable(store.LastError()));
    QVERIFY2(store.Write("quake.example.net:27500:QW", "second"), qPrintable(store.LastError()));

    Entries read = store.ReadAll(
        {"127.0.0.1:27960:Q3", "missing.example.net:27910:Q2", "quake.example.net:27500:QW"});
    QCOMPARE(store.LastError(), QString());
    QCOMPARE(read,
             (Entries{{"127.0.0.1:27960:Q3", binary}, {"quake.example.net:27500:QW", "second"}}));
}

void KeychainSecretStoreTest::emptySecretDeletes() {
    KeychainSecretStore store;
    QVERIFY2(store.Write("deleted.example.net:27500:QW", "gone soon"),
             qPrintable(store.LastError()));

    QVERIFY2(store.Write("deleted.example.net:27500:QW", {}), qPrintable(store.LastError()));
    QCOMPARE(store.ReadAll({"deleted.example.net:27500:QW"}), Entries());
    QCOMPARE(store.LastError(), QString());

    QVERIFY2(store.Write("deleted.example.net:27500:QW", {}), qPrintable(store.LastError()));
    QCOMPARE(store.LastError(), QString());
}

// What another program sees in the keyring: the entry under the service "Kestrun" with the three
// fields as its key. QtKeychain names these attributes "server" and "user".
void KeychainSecretStoreTest::filedUnderServiceAndStoredForm() {
    KeychainSecretStore store;
    QVERIFY2(store.Write("10.1.2.3:27910:Q2", "s3cret"), qPrintable(store.LastError()));

    QProcess search;
    search.start(QStringLiteral("secret-tool"),
                 {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("server"),
                  QStringLiteral("Kestrun"), QStringLiteral("user"),
                  QStringLiteral("10.1.2.3:27910:Q2")});
    QVERIFY(search.waitForFinished(20000));
    QCOMPARE(search.exitCode(), 0);
    QByteArray found = search.readAllStandardOutput() + search.readAllStandardError();
    QVERIFY2(found.contains("attribute.server = Kestrun\n"), found.constData());
    QVERIFY2(found.contains("attribute.user = 10.1.2.3:27910:Q2\n"), found.constData());

    KeychainSecretStore other(QStringLiteral("Another program"));
    QCOMPARE(other.ReadAll({"10.1.2.3:27910:Q2"}), Entries());
    QCOMPARE(other.LastError(), QString());
}

void KeychainSecretStoreTest::settingsRoundTrip() {
    QTemporaryDir dir;
    ProfileFile file(dir.filePath(QStringLiteral("Kestrun.INI")));
    Histories histories;
    histories.servers[0] = "round.example.net:27960:Q3:rcon pass";
    histories.servers[1] = "trip.example.net:27500:QW:";
    histories.commands[0] = "status";
    KeychainSecretStore saving;

    SaveResult saved = SaveSettings(file, saving, histories);

    QVERIFY(saved.settingsWritten);
    QCOMPARE(saved.secretStoreError, QString());
    QFile written(file.Path());
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(!written.readAll().contains("rcon pass"));

    KeychainSecretStore loading;
    LoadResult loaded = LoadSettings(file, loading);

    QCOMPARE(loaded.secretStoreError, QString());
    QCOMPARE(loaded.histories.servers, histories.servers);
}

QTEST_GUILESS_MAIN(KeychainSecretStoreTest)
#include "KeychainSecretStoreTest.moc"
