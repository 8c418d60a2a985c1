// SPDX-License-Identifier: GPL-3.0-or-later
// Against a real GNOME Keyring: run through scripts/with-keyring.sh, which gives the test a
// private D-Bus session and keyring of its own.
#include "SecretLabels.h"
#include "SecretStore.h"
#include "SettingsFile.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <qt6keychain/keychain.h>

using Entries = QHash<QByteArray, QByteArray>;

namespace {

struct Found {
    QByteArrayList secrets;
    QByteArrayList labels;
    QByteArray attributes;
};

// What another program sees of one name under the service "Kestrun". secret-tool prints each item
// as a "[/path]" line and a "secret = " line on standard output, its attributes on standard error.
Found Search(const QByteArray& name) {
    QProcess search;
    search.start(QStringLiteral("secret-tool"),
                 {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("server"),
                  QStringLiteral("Kestrun"), QStringLiteral("user"), QString::fromLatin1(name)});
    Found found;
    if (!search.waitForFinished(20000) || search.exitCode() != 0)
        return {{"<secret-tool failed>"}, {}, {}};
    for (const QByteArray& line : search.readAllStandardOutput().split('\n')) {
        if (line.startsWith("secret = "))
            found.secrets.append(line.mid(9));
        else if (line.startsWith("label = "))
            found.labels.append(line.mid(8));
    }
    found.attributes = search.readAllStandardError();
    return found;
}

// Files the bytes as the versions before this one did: QtKeychain's binary form, base64.
bool WriteLegacy(const QByteArray& name, const QByteArray& bytes) {
    QKeychain::WritePasswordJob job(QStringLiteral("Kestrun"));
    job.setAutoDelete(false);
    job.setKey(QString::fromLatin1(name));
    job.setBinaryData(bytes);
    QSignalSpy finished(&job, &QKeychain::Job::finished);
    job.start();
    return finished.wait(20000) && job.error() == QKeychain::NoError;
}

} // namespace

class KeychainSecretStoreTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void writesAndReadsBack();
    void emptySecretDeletes();
    void reachableWithoutAnEntry();
    void filedUnderServiceAndStoredForm();
    void filedAsTheTypedText();
    void theReadmesSearchFindsThem();
    void labelledForPeople_data();
    void labelledForPeople();
    void legacyEntryIsReadAndReplaced_data();
    void legacyEntryIsReadAndReplaced();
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

// A keyring that answers is there, though it holds nothing under the name asked.
void KeychainSecretStoreTest::reachableWithoutAnEntry() {
    KeychainSecretStore store;
    QObject context;
    QStringList answers;
    store.CheckReachable(&context, [&](const QString& error) { answers << error; });
    QTRY_COMPARE_WITH_TIMEOUT(answers, QStringList{QString()}, 6000);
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

// The README tells users how to find Kestrun's items with secret-tool: that line, run as written.
void KeychainSecretStoreTest::theReadmesSearchFindsThem() {
    QFile readme(QStringLiteral(KESTRUN_README));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll()).replace(QLatin1Char('\n'), u' ');
    const qsizetype from = text.indexOf(QStringLiteral("`secret-tool search"));
    QVERIFY2(from >= 0, "the README names no secret-tool search");
    const qsizetype to = text.indexOf(QLatin1Char('`'), from + 1);
    QStringList words = text.mid(from + 1, to - from - 1).split(u' ', Qt::SkipEmptyParts);
    KeychainSecretStore store;
    QVERIFY2(store.Write("10.9.8.7:27500:QW", "readme"), qPrintable(store.LastError()));

    QProcess search;
    search.start(words.takeFirst(), words);
    QVERIFY(search.waitForFinished(20000));
    QCOMPARE(search.exitCode(), 0);
    const QByteArray found = search.readAllStandardOutput() + search.readAllStandardError();
    QVERIFY2(found.contains("user = 10.9.8.7:27500:QW\n"), found.constData());
}

// The desktop's password manager shows the password as it was typed, not a base64 string.
void KeychainSecretStoreTest::filedAsTheTypedText() {
    KeychainSecretStore store;
    const QByteArray name = "text.example.net:27960:Q3";
    const QByteArray typed = "p\xe4ss:w\xf6rd z"; // Latin-1, as the password field gives it

    QVERIFY2(store.Write(name, typed), qPrintable(store.LastError()));

    Found found = Search(name);
    QCOMPARE(found.secrets, QByteArrayList{"p\xc3\xa4ss:w\xc3\xb6rd z"});
    QVERIFY2(found.attributes.contains("attribute.type = plaintext\n"),
             found.attributes.constData());
    QCOMPARE(store.ReadAll({name}), (Entries{{name, typed}}));
}

void KeychainSecretStoreTest::labelledForPeople_data() {
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QByteArray>("label");

    QTest::newRow("Quake 3") << QByteArray("127.0.0.1:27960:Q3:pw")
                             << QByteArray(
                                    "Kestrun rcon password for 127.0.0.1:27960 (Quake 3: Arena)");
    QTest::newRow("QuakeWorld") << QByteArray("qw.example.net:27500:QW:pw")
                                << QByteArray("Kestrun rcon password for qw.example.net:27500 "
                                              "(QuakeWorld)");
    QTest::newRow("Quake 2") << QByteArray("10.0.0.2:27910:Q2:pw")
                             << QByteArray("Kestrun rcon password for 10.0.0.2:27910 (Quake 2)");
    QTest::newRow("DarkPlaces over IPv6")
        << QByteArray("[::1]:26000:DP:pw")
        << QByteArray("Kestrun rcon password for [::1]:26000 (DarkPlaces)");
    QTest::newRow("no game's type")
        << QByteArray("odd.example.net:27960:??:pw")
        << QByteArray("Kestrun rcon password for odd.example.net:27960");
}

// The desktop's password manager lists each server's password by a label that names the server,
// through a save as the program makes it, and keeps it when the password is written again.
void KeychainSecretStoreTest::labelledForPeople() {
    QFETCH(QByteArray, entry);
    QFETCH(QByteArray, label);
    const QByteArray name = entry.left(entry.lastIndexOf(':'));
    QTemporaryDir dir;
    ProfileFile file(dir.filePath(QStringLiteral("Kestrun.INI")));
    Settings settings;
    Histories& histories = settings.histories;
    histories.servers[0] = entry;
    KeychainSecretStore store(QStringLiteral("Kestrun"), std::chrono::seconds(5),
                              RconPasswordLabel);

    QCOMPARE(SaveSettings(file, store, settings).secretStoreError, QString());
    Found found = Search(name);
    QCOMPARE(found.secrets, QByteArrayList{"pw"});
    QCOMPARE(found.labels, QByteArrayList{label});

    histories.servers[0] = name + ":new pw";
    ProfileFile again(file.Path());
    QCOMPARE(SaveSettings(again, store, settings).secretStoreError, QString());
    found = Search(name);
    QCOMPARE(found.secrets, QByteArrayList{"new pw"});
    QCOMPARE(found.labels, QByteArrayList{label});
    QCOMPARE(store.ReadAll({name}), (Entries{{name, "new pw"}}));

    // Without a labeller the item keeps QtKeychain's own label, the service's name.
    KeychainSecretStore plain;
    QVERIFY2(plain.Write(name, "pw"), qPrintable(plain.LastError()));
    QCOMPARE(Search(name).labels, QByteArrayList{"Kestrun"});
    QVERIFY2(plain.Write(name, {}), qPrintable(plain.LastError()));
}

void KeychainSecretStoreTest::legacyEntryIsReadAndReplaced_data() {
    QTest::addColumn<QByteArray>("legacy");

    QTest::newRow("ASCII") << QByteArray("rcon pass");
    QTest::newRow("Latin-1 letters") << QByteArray("\xe9t\xe9");
    QTest::newRow("bytes no text has") << QByteArray("p:w\xff\x80 \x01\x00z", 9);
    QTest::newRow("a byte-order mark first") << QByteArray("\xef\xbb\xbfpw");
    QTest::newRow("UTF-8 of a character above U+00FF") << QByteArray("\xe2\x82\xac"
                                                                     "5");
}

// A password filed by an earlier version reads as it was; the next write leaves one entry, the
// text, with no base64 twin behind it for the delete to miss or a read to find.
void KeychainSecretStoreTest::legacyEntryIsReadAndReplaced() {
    QFETCH(QByteArray, legacy);
    const QByteArray name = "legacy.example.net:27500:QW";
    QVERIFY(WriteLegacy(name, legacy));
    KeychainSecretStore store;

    QCOMPARE(store.ReadAll({name}), (Entries{{name, legacy}}));
    QCOMPARE(store.LastError(), QString());

    QVERIFY2(store.Write(name, "n\xe9w"), qPrintable(store.LastError()));
    Found found = Search(name);
    QCOMPARE(found.secrets, QByteArrayList{"n\xc3\xa9w"});
    QVERIFY2(!found.attributes.contains("base64"), found.attributes.constData());
    QCOMPARE(store.ReadAll({name}), (Entries{{name, "n\xe9w"}}));

    QVERIFY2(store.Write(name, {}), qPrintable(store.LastError()));
    QCOMPARE(Search(name).secrets, QByteArrayList());
}

void KeychainSecretStoreTest::settingsRoundTrip() {
    QTemporaryDir dir;
    ProfileFile file(dir.filePath(QStringLiteral("Kestrun.INI")));
    Settings settings;
    Histories& histories = settings.histories;
    histories.servers[0] = "round.example.net:27960:Q3:rcon pass";
    histories.servers[1] = "trip.example.net:27500:QW:";
    histories.servers[2] = "[::1]:26000:DP:six"; // brackets keep the address's colons apart
    histories.commands[0] = "status";
    KeychainSecretStore saving;

    SaveResult saved = SaveSettings(file, saving, settings);

    QVERIFY(saved.settingsWritten);
    QCOMPARE(saved.secretStoreError, QString());
    QFile written(file.Path());
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(!written.readAll().contains("rcon pass"));

    KeychainSecretStore loading;
    LoadResult loaded = LoadSettings(file, loading);

    QCOMPARE(loaded.secretStoreError, QString());
    QCOMPARE(loaded.settings.histories.servers, histories.servers);
    QCOMPARE(Search("[::1]:26000:DP").secrets, QByteArrayList{"six"});

    // The server moves to another port: the password of the old entry leaves the keyring.
    histories.servers[0] = "round.example.net:27961:Q3:rcon pass";
    ProfileFile again(file.Path());
    QCOMPARE(SaveSettings(again, saving, settings).secretStoreError, QString());
    QCOMPARE(Search("round.example.net:27960:Q3").secrets, QByteArrayList());
    QCOMPARE(Search("round.example.net:27961:Q3").secrets, QByteArrayList{"rcon pass"});
}

QTEST_GUILESS_MAIN(KeychainSecretStoreTest)
#include "KeychainSecretStoreTest.moc"
