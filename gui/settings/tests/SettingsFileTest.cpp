// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include "TestFiles.h"
#include "WatchedServerText.h"

namespace {

using namespace Qt::StringLiterals; // "_ba": byte arrays with a NUL inside

class CountingStore : public MemorySecretStore {
public:
    QHash<QByteArray, QByteArray> ReadAll(const QList<QByteArray>& names) override {
        readAlls.append(names);
        return MemorySecretStore::ReadAll(names);
    }

    QList<QList<QByteArray>> readAlls;
};

using Entries = QHash<QByteArray, QByteArray>;
using Watched = QList<WatchedServer>;

} // namespace

class SettingsFileTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void firstRunWritesOnlyTheInterval();
    void gapInTheHistories();
    void interval_data();
    void interval();
    void passwordsComeBackWithTheirEntries();
    void passwordOfAnOlderVersionMovesToTheStore();
    void passwordsLeaveWithTheirServers_data();
    void passwordsLeaveWithTheirServers();
    void failedSaveChangesNothing_data();
    void failedSaveChangesNothing();
    void unavailableStore();
    void watchedServersRoundTrip_data();
    void watchedServersRoundTrip();
    void watchedLinesWrittenByHand_data();
    void watchedLinesWrittenByHand();
    void watchedServersKeepTheirPasswords_data();
    void watchedServersKeepTheirPasswords();
    void watchedServersComeWithTheirPasswords();
    void alertSwitches_data();
    void alertSwitches();
    void watchInterval();

private:
    QTemporaryDir m_dir;
    QString m_path;
};

void SettingsFileTest::init() {
    m_path = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) +
                            QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".INI"));
    QFile::remove(m_path);
}

void SettingsFileTest::firstRunWritesOnlyTheInterval() {
    ProfileFile file(m_path);
    CountingStore store;

    LoadResult loaded = LoadSettings(file, store);

    QCOMPARE(loaded.settings.histories.servers, decltype(Histories::servers){});
    QCOMPARE(loaded.settings.histories.commands, decltype(Histories::commands){});
    QCOMPARE(loaded.settings.histories.autoUpdateTime, 15);
    QCOMPARE(loaded.secretStoreError, QString());
    QVERIFY(store.readAlls.isEmpty()); // no server, no reason to wake the secret service

    SaveResult saved = SaveSettings(file, store, loaded.settings);

    QVERIFY(saved.settingsWritten);
    QCOMPARE(saved.secretStoreError, QString());
    QCOMPARE(ReadBytes(m_path), Native("[options]\nauto_update_time=15\n"));
}

// Key 3 of the servers and key 2 of the commands are missing: the keys behind them are read, and
// a save stops at them and leaves the lines behind them as they were.
void SettingsFileTest::gapInTheHistories() {
    QVERIFY(WriteBytes(m_path, "[servers]\r\n"
                               "0 = a.example.net:27500:QW\r\n"
                               "1 = b.example.net:27910:Q2\r\n"
                               "2 = c.example.net:27960:Q3\r\n"
                               "4 = e.example.net:27500:QW\r\n"
                               "5 = f.example.net:27500:QW\r\n"
                               "6 = g.example.net:27500:QW\r\n"
                               "7 = h.example.net:27500:QW\r\n"
                               "8 = i.example.net:27500:QW\r\n"
                               "9 = j.example.net:27500:QW\r\n"
                               "[commands]\r\n"
                               "0 = status\r\n"
                               "1 = say hi\r\n"
                               "3 = map dm4\r\n"
                               "[options]\r\n"
                               "auto_update_time = 20\r\n"));
    ProfileFile file(m_path);
    CountingStore store;
    QVERIFY(store.Write("a.example.net:27500:QW", "pa"));
    QVERIFY(store.Write("e.example.net:27500:QW", "pe"));
    const Entries storedBefore = store.Entries();

    LoadResult loaded = LoadSettings(file, store);

    const Histories& h = loaded.settings.histories;
    QCOMPARE(h.servers[0], QByteArray("a.example.net:27500:QW:pa"));
    QCOMPARE(h.servers[2], QByteArray("c.example.net:27960:Q3:"));
    QCOMPARE(h.servers[3], QByteArray());
    QCOMPARE(h.servers[4], QByteArray("e.example.net:27500:QW:pe"));
    QCOMPARE(h.servers[9], QByteArray("j.example.net:27500:QW:"));
    QCOMPARE(h.commands[1], QByteArray("say hi"));
    QCOMPARE(h.commands[2], QByteArray());
    QCOMPARE(h.commands[3], QByteArray("map dm4"));
    QCOMPARE(h.autoUpdateTime, 20);
    QCOMPARE(store.readAlls.size(), 1);
    QCOMPARE(store.readAlls.front().size(), 9);

    SaveResult saved = SaveSettings(file, store, loaded.settings);

    QVERIFY(saved.settingsWritten);
    QCOMPARE(ReadBytes(m_path), QByteArray("[servers]\r\n"
                                           "0=a.example.net:27500:QW\r\n"
                                           "1=b.example.net:27910:Q2\r\n"
                                           "2=c.example.net:27960:Q3\r\n"
                                           "4 = e.example.net:27500:QW\r\n"
                                           "5 = f.example.net:27500:QW\r\n"
                                           "6 = g.example.net:27500:QW\r\n"
                                           "7 = h.example.net:27500:QW\r\n"
                                           "8 = i.example.net:27500:QW\r\n"
                                           "9 = j.example.net:27500:QW\r\n"
                                           "[commands]\r\n"
                                           "0=status\r\n"
                                           "1=say hi\r\n"
                                           "3 = map dm4\r\n"
                                           "[options]\r\n"
                                           "auto_update_time=20\r\n"));
    QCOMPARE(store.Entries(), storedBefore);
}

void SettingsFileTest::interval_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("expected");

    QTest::newRow("key missing") << QByteArray("[servers]\n0=a:1:QW\n[commands]\n0=status\n"
                                               "[options]\nother=1\n")
                                 << 15;
    QTest::newRow("section missing") << QByteArray("[servers]\n0=a:1:QW\n") << 15;
    QTest::newRow("set") << QByteArray("[Options]\nAuto_Update_Time = 45\n") << 45;
}

void SettingsFileTest::interval() {
    QFETCH(QByteArray, data);
    QFETCH(int, expected);
    QVERIFY(WriteBytes(m_path, data));
    MemorySecretStore store;

    QCOMPARE(LoadSettings(ProfileFile(m_path), store).settings.histories.autoUpdateTime, expected);
}

void SettingsFileTest::passwordsComeBackWithTheirEntries() {
    Settings settings;
    Histories& histories = settings.histories;
    histories.servers[0] = "a.example.net:27500:QW:pass word:with colon";
    histories.servers[1] = "b.example.net:27910:Q2:";
    histories.servers[2] = "c.example.net:27960:Q3:\xe9t\xe9";
    histories.commands[0] = "status";
    histories.autoUpdateTime = 7;
    ProfileFile file(m_path);
    MemorySecretStore store;
    QVERIFY(store.Write("b.example.net:27910:Q2", "stale"));

    SaveResult saved = SaveSettings(file, store, settings);

    QVERIFY(saved.settingsWritten);
    QCOMPARE(saved.secretStoreError, QString());
    QCOMPARE(ReadBytes(m_path), Native("[servers]\n"
                                       "0=a.example.net:27500:QW\n"
                                       "1=b.example.net:27910:Q2\n"
                                       "2=c.example.net:27960:Q3\n"
                                       "\n"
                                       "[commands]\n"
                                       "0=status\n"
                                       "\n"
                                       "[options]\n"
                                       "auto_update_time=7\n"));
    QCOMPARE(store.Entries(), (Entries{{"a.example.net:27500:QW", "pass word:with colon"},
                                       {"c.example.net:27960:Q3", "\xe9t\xe9"}}));

    LoadResult loaded = LoadSettings(file, store);

    QCOMPARE(loaded.settings.histories.servers, histories.servers);
    QCOMPARE(loaded.settings.histories.commands, histories.commands);
    QCOMPARE(loaded.settings.histories.autoUpdateTime, 7);
    QCOMPARE(loaded.secretStoreError, QString());
}

void SettingsFileTest::passwordOfAnOlderVersionMovesToTheStore() {
    QVERIFY(WriteBytes(m_path, "[servers]\n0=a:1:QW:oldpw\n1=b:2:Q2\n"));
    ProfileFile file(m_path);
    MemorySecretStore store;
    QVERIFY(store.Write("a:1:QW", "storepw"));
    QVERIFY(store.Write("b:2:Q2", "bpw"));

    LoadResult loaded = LoadSettings(file, store);

    QCOMPARE(loaded.settings.histories.servers[0], QByteArray("a:1:QW:oldpw"));
    QCOMPARE(loaded.settings.histories.servers[1], QByteArray("b:2:Q2:bpw"));

    QVERIFY(SaveSettings(file, store, loaded.settings).settingsWritten);

    QCOMPARE(ReadBytes(m_path),
             QByteArray("[servers]\n0=a:1:QW\n1=b:2:Q2\n\n[options]\nauto_update_time=15\n"));
    QCOMPARE(store.Entries(), (Entries{{"a:1:QW", "oldpw"}, {"b:2:Q2", "bpw"}}));
    QCOMPARE(LoadSettings(file, store).settings.histories.servers,
             loaded.settings.histories.servers);
}

// A server that leaves the file takes its password out of the store; one that is still in it,
// wherever it stands now, keeps its password.
void SettingsFileTest::passwordsLeaveWithTheirServers_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<Entries>("held");
    QTest::addColumn<QList<QByteArray>>("servers");
    QTest::addColumn<Entries>("filed");

    QByteArray ten = "[servers]\n";
    Entries tenHeld;
    QList<QByteArray> pushed{"new.example.net:27960:Q3:pn"};
    Entries pushedFiled{{"new.example.net:27960:Q3", "pn"}};
    for (int i = 0; i < 10; ++i) {
        QByteArray stored = 's' + QByteArray::number(i) + ".example.net:27500:QW";
        QByteArray password = 'p' + QByteArray::number(i);
        ten += QByteArray::number(i) + '=' + stored + '\n';
        tenHeld.insert(stored, password);
        if (i < 9) {
            pushed.append(stored + ':' + password);
            pushedFiled.insert(stored, password);
        }
    }
    QTest::newRow("pushed past ten") << ten << tenHeld << pushed << pushedFiled;
    QTest::newRow("replaced by another port")
        << QByteArray("[servers]\n0=a:27500:QW\n1=b:27910:Q2\n")
        << Entries{{"a:27500:QW", "pa"}, {"b:27910:Q2", "pb"}}
        << QList<QByteArray>{"a:27501:QW:pa", "b:27910:Q2:pb"}
        << Entries{{"a:27501:QW", "pa"}, {"b:27910:Q2", "pb"}};
    QTest::newRow("replaced by another type code")
        << QByteArray("[servers]\n0=a:27960:Q3\n") << Entries{{"a:27960:Q3", "pa"}}
        << QList<QByteArray>{"a:27960:Q2:pa"} << Entries{{"a:27960:Q2", "pa"}};
    QTest::newRow("bracketed IPv6 address")
        << QByteArray("[servers]\n0=[::1]:27960:Q3\n") << Entries{{"[::1]:27960:Q3", "p6"}}
        << QList<QByteArray>{"[::2]:27960:Q3:p6"} << Entries{{"[::2]:27960:Q3", "p6"}};
    QTest::newRow("blanks the file trims")
        << QByteArray() << Entries() << QList<QByteArray>{" a.example.net:27960:Q3:pa"}
        << Entries{{"a.example.net:27960:Q3", "pa"}};
    // Key 2 is missing, so key 3 outlives a save that writes keys 0 and 1 only.
    QTest::newRow("line behind the first empty entry stays")
        << QByteArray("[servers]\n0=a:1:QW\n1=b:1:QW\n3=d:1:QW\n")
        << Entries{{"a:1:QW", "pa"}, {"b:1:QW", "pb"}, {"d:1:QW", "pd"}}
        << QList<QByteArray>{"n:1:QW:pn", "a:1:QW:pa"}
        << Entries{{"n:1:QW", "pn"}, {"a:1:QW", "pa"}, {"d:1:QW", "pd"}};
}

void SettingsFileTest::passwordsLeaveWithTheirServers() {
    QFETCH(QByteArray, before);
    QFETCH(Entries, held);
    QFETCH(QList<QByteArray>, servers);
    QFETCH(Entries, filed);
    QVERIFY(WriteBytes(m_path, before));
    MemorySecretStore store;
    for (auto it = held.cbegin(); it != held.cend(); ++it)
        QVERIFY(store.Write(it.key(), it.value()));
    Settings settings;
    Histories& histories = settings.histories;
    for (qsizetype i = 0; i < servers.size(); ++i)
        histories.servers[size_t(i)] = servers[i];
    ProfileFile file(m_path);

    SaveResult saved = SaveSettings(file, store, settings);

    QVERIFY(saved.settingsWritten);
    QCOMPARE(saved.secretStoreError, QString());
    QCOMPARE(store.Entries(), filed);
    // Every server the file holds still comes back with its password.
    for (const QByteArray& entry :
         LoadSettings(ProfileFile(m_path), store).settings.histories.servers)
        QVERIFY2(entry.isEmpty() || !entry.endsWith(':'), entry.constData());
}

// A save lands whole or not at all: the old file stays byte for byte, no temporary file is left,
// and the store neither gains the new passwords nor loses those of the servers that would leave.
void SettingsFileTest::failedSaveChangesNothing_data() {
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("sizeLimit"); // 0 for none

    const QByteArray old = "; kept\r\n"
                           "[servers]\r\n"
                           "0=old.example.net:27500:QW\r\n"
                           "1=gone.example.net:27910:Q2\r\n"
                           "[options]\r\n"
                           "auto_update_time=15\r\n";
    // The new file is longer than the old one, which a file may not outgrow here: the writing
    // fails half-way, as on a full disk.
    QTest::newRow("disk full") << QStringLiteral("Kestrun.INI") << old << int(old.size());
    // A file stands where the folder would be made.
    QTest::newRow("folder cannot be made") << QStringLiteral("blocked/Kestrun.INI") << kNoFile << 0;
}

void SettingsFileTest::failedSaveChangesNothing() {
    QFETCH(QString, relativePath);
    QFETCH(QByteArray, before);
    QFETCH(int, sizeLimit);
    QTemporaryDir dir;
    QString path = dir.filePath(relativePath);
    if (before != kNoFile)
        QVERIFY(WriteBytes(path, before));
    if (relativePath.contains(QLatin1Char('/')))
        QVERIFY(WriteBytes(dir.filePath(relativePath.section(QLatin1Char('/'), 0, 0)), "x"));
    const QStringList listing = Listing(dir.path());
    const Entries held{{"old.example.net:27500:QW", "old pw"}, {"gone.example.net:27910:Q2", "pg"}};
    MemorySecretStore store;
    for (auto it = held.cbegin(); it != held.cend(); ++it)
        QVERIFY(store.Write(it.key(), it.value()));
    Settings settings;
    Histories& histories = settings.histories;
    histories.servers[0] = "a.example.net:27960:Q3:pa";
    histories.servers[1] = "old.example.net:27500:QW:new pw";
    histories.commands[0] = "status";
    histories.commands[1] = "say hi";
    histories.autoUpdateTime = 33;
    ProfileFile file(path);

    SaveResult saved;
    if (sizeLimit > 0) {
#ifdef Q_OS_UNIX
        FileSizeLimit limit(sizeLimit);
        QVERIFY(limit.IsSet());
        saved = SaveSettings(file, store, settings);
#else
        QSKIP("needs a file size limit");
#endif
    } else {
        saved = SaveSettings(file, store, settings);
    }

    QVERIFY(!saved.settingsWritten);
    QCOMPARE(saved.secretStoreError, QString());
    QCOMPARE(ReadBytes(path), before);
    QCOMPARE(Listing(dir.path()), listing);
    QCOMPARE(store.Entries(), held);
}

// A store that cannot be reached costs the passwords, never the rest of the settings.
void SettingsFileTest::unavailableStore() {
    QVERIFY(WriteBytes(m_path, "[servers]\n0=a:1:QW\n1=b:2:Q2:legacy\n[commands]\n0=status\n"));
    ProfileFile file(m_path);
    MemorySecretStore store;
    store.SetFailing(true);

    LoadResult loaded = LoadSettings(file, store);

    QCOMPARE(loaded.settings.histories.servers[0], QByteArray("a:1:QW:"));
    QCOMPARE(loaded.settings.histories.servers[1], QByteArray("b:2:Q2:legacy"));
    QCOMPARE(loaded.settings.histories.commands[0], QByteArray("status"));
    QVERIFY(!loaded.secretStoreError.isEmpty());

    loaded.settings.histories.commands[1] = "say hi";
    SaveResult saved = SaveSettings(file, store, loaded.settings);

    QVERIFY(saved.settingsWritten);
    QVERIFY(!saved.secretStoreError.isEmpty());
    QCOMPARE(ReadBytes(m_path), QByteArray("[servers]\n0=a:1:QW\n1=b:2:Q2\n[commands]\n0=status\n"
                                           "1=say hi\n\n[options]\nauto_update_time=15\n"));
}

// Names and groups of any characters come back as they were: those the file would read otherwise
// (its own syntax, blanks at the ends, line breaks) and those a Latin-1 file cannot hold.
void SettingsFileTest::watchedServersRoundTrip_data() {
    QTest::addColumn<Watched>("servers");
    QTest::addColumn<QByteArray>("lines"); // the [watched] section's

    QTest::newRow("plain") << Watched{{"a.example.net:27960:Q3", "My CTF", "Clan", {}}}
                           << QByteArray("0=a.example.net:27960:Q3;My%20CTF;Clan\n");
    QTest::newRow("no name, no group") << Watched{{"b:1:QW", {}, {}, {}}, {"c:2:Q2", {}, {}, {}}}
                                       << QByteArray("0=b:1:QW\n1=c:2:Q2\n");
    QTest::newRow("a group without a name")
        << Watched{{"b:1:QW", {}, "Mine", {}}} << QByteArray("0=b:1:QW;;Mine\n");
    QTest::newRow("the file's own syntax")
        << Watched{{"b:1:QW", "a=b;c%d [x] ; \"q\"", "'g' #", {}}}
        << QByteArray("0=b:1:QW;a%3Db%3Bc%25d%20%5Bx%5D%20%3B%20%22q%22;%27g%27%20%23\n");
    QTest::newRow("blanks at the ends, a line break")
        << Watched{{"b:1:QW", " padded ", "two\nlines", {}}}
        << QByteArray("0=b:1:QW;%20padded%20;two%0Alines\n");
    QTest::newRow("beyond Latin-1")
        << Watched{{"b:1:QW",
                    QStringLiteral(u"\u0160koda \u2603"),
                    QStringLiteral(u"\u65e5\u672c"),
                    {}}}
        << QByteArray("0=b:1:QW;%C5%A0koda%20%E2%98%83;%E6%97%A5%E6%9C%AC\n");
    QTest::newRow("IPv6 with a zone")
        << Watched{{"[fe80::1%eth0]:26000:DP", "lan", {}, {}}, {"[::1]:27960:Q3", {}, {}, {}}}
        << QByteArray("0=[fe80::1%25eth0]:26000:DP;lan\n1=[::1]:27960:Q3\n");
}

void SettingsFileTest::watchedServersRoundTrip() {
    QFETCH(Watched, servers);
    QFETCH(QByteArray, lines);
    MemorySecretStore store;
    ProfileFile file(m_path);

    SaveResult saved = SaveSettings(file, store, Settings{{}, {servers, {}}, {}});

    QVERIFY(saved.settingsWritten);
    QCOMPARE(ReadBytes(m_path),
             Native("[watched]\n" + lines + "\n[options]\nauto_update_time=15\n"));
    QCOMPARE(LoadSettings(ProfileFile(m_path), store).settings.watch.servers, servers);
}

// Lines typed by hand: what names a server is taken once, in the file's order, whatever the keys.
void SettingsFileTest::watchedLinesWrittenByHand_data() {
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<Watched>("servers");

    QTest::newRow("keys in any order, with gaps")
        << QByteArray("5=e:1:QW\nx=a:1:QW\n0=\"c:1:QW;quoted\"\n")
        << Watched{{"e:1:QW", {}, {}, {}}, {"a:1:QW", {}, {}, {}}, {"c:1:QW", "quoted", {}, {}}};
    QTest::newRow("a server twice, by case and leading zeros")
        << QByteArray("0=host.example:27960:Q3;first\n1=HOST.example:027960:q3;second\n")
        << Watched{{"host.example:27960:Q3", "first", {}, {}}};
    QTest::newRow("no servers") << QByteArray(
                                       "0=\n1=nonsense\n2=a:0:Q3\n3=a:1:Q3x\n4=a::Q3\n5=a:1:QW\n")
                                << Watched{{"a:1:QW", {}, {}, {}}};
    QTest::newRow("names in UTF-8 and in Latin-1, unencoded")
        << QByteArray("0=a:1:QW;caf\xc3\xa9;gr\xfcn\n")
        << Watched{{"a:1:QW", QStringLiteral(u"caf\u00e9"), QStringLiteral(u"gr\u00fcn"), {}}};
    QTest::newRow("a broken escape stays")
        << QByteArray("0=a:1:QW;100%;%zz\n") << Watched{{"a:1:QW", "100%", "%zz", {}}};
    QTest::newRow("a NUL in the address, raw or escaped")
        << "0=127.0.0.1\0evil:1:QW\n1=127.0.0.1%00evil:1:QW\n2=a:1:QW\n"_ba
        << Watched{{"a:1:QW", {}, {}, {}}};
    QTest::newRow("a type this program does not know stays")
        << QByteArray("0=a:1:XX\n") << Watched{{"a:1:XX", {}, {}, {}}};
    QTest::newRow("fields beyond the group")
        << QByteArray("0=a:1:QW;n;g;more\n") << Watched{{"a:1:QW", "n", "g", {}}};
}

void SettingsFileTest::watchedLinesWrittenByHand() {
    QFETCH(QByteArray, lines);
    QFETCH(Watched, servers);
    QVERIFY(WriteBytes(m_path, "[Watched]\n" + lines + "[options]\n"));
    MemorySecretStore store;

    QCOMPARE(LoadSettings(ProfileFile(m_path), store).settings.watch.servers, servers);
}

// A server keeps its password in the store while the file holds it in either list, and loses it
// when it leaves the last one. A save of the watch list as read leaves it as the file has it.
void SettingsFileTest::watchedServersKeepTheirPasswords_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QList<QByteArray>>("servers"); // the history's entries
    QTest::addColumn<bool>("withWatch");            // false: the list as read
    QTest::addColumn<QList<QByteArray>>("watched");
    QTest::addColumn<Entries>("filed");

    const QByteArray both = "[servers]\n0=a:1:QW\n1=b:1:QW\n[watched]\n0=a:1:QW;A\n1=w:1:QW\n";
    QTest::newRow("left the history, still watched")
        << both << QList<QByteArray>{"b:1:QW:pb"} << true << QList<QByteArray>{"a:1:QW", "w:1:QW"}
        << Entries{{"a:1:QW", "pa"}, {"b:1:QW", "pb"}, {"w:1:QW", "pw"}};
    QTest::newRow("left the history, the watch list as read")
        << both << QList<QByteArray>{"b:1:QW:pb"} << false << QList<QByteArray>{}
        << Entries{{"a:1:QW", "pa"}, {"b:1:QW", "pb"}, {"w:1:QW", "pw"}};
    QTest::newRow("left the watch list, still in the history")
        << both << QList<QByteArray>{"a:1:QW:pa", "b:1:QW:pb"} << true << QList<QByteArray>{}
        << Entries{{"a:1:QW", "pa"}, {"b:1:QW", "pb"}};
    QTest::newRow("left both") << both << QList<QByteArray>{"b:1:QW:pb"} << true
                               << QList<QByteArray>{"w:1:QW"}
                               << Entries{{"b:1:QW", "pb"}, {"w:1:QW", "pw"}};
}

void SettingsFileTest::watchedServersKeepTheirPasswords() {
    QFETCH(QByteArray, before);
    QFETCH(QList<QByteArray>, servers);
    QFETCH(bool, withWatch);
    QFETCH(QList<QByteArray>, watched);
    QFETCH(Entries, filed);
    QVERIFY(WriteBytes(m_path, before));
    MemorySecretStore store;
    for (const auto& [name, password] :
         {std::pair<QByteArray, QByteArray>{"a:1:QW", "pa"}, {"b:1:QW", "pb"}, {"w:1:QW", "pw"}})
        QVERIFY(store.Write(name, password));
    Settings settings;
    Histories& histories = settings.histories;
    for (qsizetype i = 0; i < servers.size(); ++i)
        histories.servers[size_t(i)] = servers[i];
    for (const QByteArray& entry : watched)
        settings.watch.servers.append({entry, {}, {}, {}});
    ProfileFile file(m_path);

    if (!withWatch) // the list as the file has it
        settings.watch = LoadSettings(file, store).settings.watch;
    SaveResult saved = SaveSettings(file, store, settings);

    QVERIFY(saved.settingsWritten);
    QCOMPARE(saved.secretStoreError, QString());
    QCOMPARE(store.Entries(), filed);
    // Every server the file holds still comes back with its password.
    LoadResult loaded = LoadSettings(ProfileFile(m_path), store);
    if (!withWatch)
        QCOMPARE(loaded.settings.watch.servers.size(), 2);
    for (const WatchedServer& server : loaded.settings.watch.servers)
        QVERIFY2(!server.password.isEmpty(), server.entry.constData());
}

// The watched servers' passwords come in the one read of the history's, each name asked once; the
// password a history line still carries is the one shown. A watched server's password is never
// filed by a save: a stale one would overwrite what the history filed.
void SettingsFileTest::watchedServersComeWithTheirPasswords() {
    QVERIFY(WriteBytes(m_path, "[servers]\n0=a:1:QW\n1=l:1:QW:legacy\n"
                               "[watched]\n0=w:1:QW\n1=a:1:QW\n2=l:1:QW\n3=none:1:QW\n"));
    CountingStore store;
    QVERIFY(store.Write("a:1:QW", "pa"));
    QVERIFY(store.Write("w:1:QW", "pw"));
    QVERIFY(store.Write("l:1:QW", "stale"));

    LoadResult loaded = LoadSettings(ProfileFile(m_path), store);

    QCOMPARE(loaded.settings.watch.servers, (Watched{{"w:1:QW", {}, {}, "pw"},
                                                     {"a:1:QW", {}, {}, "pa"},
                                                     {"l:1:QW", {}, {}, "legacy"},
                                                     {"none:1:QW", {}, {}, {}}}));
    QCOMPARE(store.readAlls.size(), 1);
    QList<QByteArray> asked = store.readAlls.front();
    std::sort(asked.begin(), asked.end());
    QCOMPARE(asked, (QList<QByteArray>{"a:1:QW", "l:1:QW", "none:1:QW", "w:1:QW"}));

    loaded.settings.watch.servers[0].password = "changed";
    ProfileFile file(m_path);
    QVERIFY(SaveSettings(file, store, loaded.settings).settingsWritten);

    QCOMPARE(store.Entries(), (Entries{{"a:1:QW", "pa"}, {"w:1:QW", "pw"}, {"l:1:QW", "legacy"}}));
}

void SettingsFileTest::alertSwitches_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<kestrun::core::AlertSwitches>("loaded");
    QTest::addColumn<kestrun::core::AlertSwitches>("saved");
    QTest::addColumn<QByteArray>("after");

    using Switches = kestrun::core::AlertSwitches;
    const Switches allOn;
    QTest::newRow("all on, no keys: none written")
        << QByteArray("[options]\nauto_update_time=15\n") << allOn << allOn
        << QByteArray("[options]\nauto_update_time=15\n");
    QTest::newRow("one switched off")
        << QByteArray("[options]\nauto_update_time=15\n") << allOn
        << Switches{true, true, false, true}
        << QByteArray("[options]\nauto_update_time=15\nalert_full=0\n");
    QTest::newRow("each read on its own, switched back on")
        << QByteArray("[Options]\nALERT_DOWN = 0\nalert_up=1\nalert_empty=0\n")
        << Switches{false, true, true, false} << allOn
        << QByteArray("[Options]\nALERT_DOWN=1\nalert_up=1\nalert_empty=1\n"
                      "auto_update_time=15\n");
    QTest::newRow("all off")
        << QByteArray() << allOn << Switches{false, false, false, false}
        << Native("[options]\nauto_update_time=15\nalert_down=0\nalert_up=0\nalert_full=0\n"
                  "alert_empty=0\n");
}

void SettingsFileTest::alertSwitches() {
    QFETCH(QByteArray, before);
    QFETCH(kestrun::core::AlertSwitches, loaded);
    QFETCH(kestrun::core::AlertSwitches, saved);
    QFETCH(QByteArray, after);
    if (!before.isEmpty())
        QVERIFY(WriteBytes(m_path, before));
    MemorySecretStore store;
    ProfileFile file(m_path);

    LoadResult result = LoadSettings(file, store);
    QVERIFY(result.settings.watch.alerts == loaded);

    result.settings.watch.alerts = saved;
    QVERIFY(SaveSettings(file, store, result.settings).settingsWritten);

    QCOMPARE(ReadBytes(m_path), after);
    QVERIFY(LoadSettings(ProfileFile(m_path), store).settings.watch.alerts == saved);
}

// The watch interval is 10 s unless the file says otherwise, and a file of the default gets no key.
void SettingsFileTest::watchInterval() {
    QVERIFY(WriteBytes(m_path, "[options]\nauto_update_time=15\n"));
    MemorySecretStore store;
    ProfileFile file(m_path);
    LoadResult result = LoadSettings(file, store);
    QCOMPARE(result.settings.watch.interval, 10);
    QVERIFY(SaveSettings(file, store, result.settings).settingsWritten);
    QCOMPARE(ReadBytes(m_path), QByteArray("[options]\nauto_update_time=15\n"));

    result.settings.watch.interval = 30;
    QVERIFY(SaveSettings(file, store, result.settings).settingsWritten);
    QCOMPARE(ReadBytes(m_path), QByteArray("[options]\nauto_update_time=15\nwatch_interval=30\n"));
    QCOMPARE(LoadSettings(ProfileFile(m_path), store).settings.watch.interval, 30);
}

QTEST_GUILESS_MAIN(SettingsFileTest)
#include "SettingsFileTest.moc"
