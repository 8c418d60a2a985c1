#include "SettingsFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "TestFiles.h"

namespace {

bool WriteBytes(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Records every write as "section/key" and fails the one named.
class RecordingProfile : public ProfileFile {
public:
    using ProfileFile::ProfileFile;

    bool WriteString(const QByteArray& section, const QByteArray& key,
                     const QByteArray& value) override {
        QByteArray at = section + '/' + key;
        writes.append(at);
        return at != failAt && ProfileFile::WriteString(section, key, value);
    }

    QByteArray failAt;
    QList<QByteArray> writes;
};

class CountingStore : public MemorySecretStore {
public:
    QHash<QByteArray, QByteArray> ReadAll(const QList<QByteArray>& names) override {
        readAlls.append(names);
        return MemorySecretStore::ReadAll(names);
    }

    QList<QList<QByteArray>> readAlls;
};

using Entries = QHash<QByteArray, QByteArray>;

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
    void failedWrite_data();
    void failedWrite();
    void unavailableStore();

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
    RecordingProfile file(m_path);
    CountingStore store;

    LoadResult loaded = LoadSettings(file, store);

    QCOMPARE(loaded.histories.servers, decltype(Histories::servers){});
    QCOMPARE(loaded.histories.commands, decltype(Histories::commands){});
    QCOMPARE(loaded.histories.autoUpdateTime, 15);
    QCOMPARE(loaded.secretStoreError, QString());
    QVERIFY(store.readAlls.isEmpty()); // no server, no reason to wake the secret service

    SaveResult saved = SaveSettings(file, store, loaded.histories);

    QVERIFY(saved.settingsWritten);
    QCOMPARE(saved.secretStoreError, QString());
    QCOMPARE(file.writes, QList<QByteArray>{"options/auto_update_time"});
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
    RecordingProfile file(m_path);
    CountingStore store;
    QVERIFY(store.Write("a.example.net:27500:QW", "pa"));
    QVERIFY(store.Write("e.example.net:27500:QW", "pe"));
    const Entries storedBefore = store.Entries();

    LoadResult loaded = LoadSettings(file, store);

    const Histories& h = loaded.histories;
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

    SaveResult saved = SaveSettings(file, store, h);

    QVERIFY(saved.settingsWritten);
    QCOMPARE(file.writes, (QList<QByteArray>{"servers/0", "servers/1", "servers/2", "commands/0",
                                             "commands/1", "options/auto_update_time"}));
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

    QCOMPARE(LoadSettings(ProfileFile(m_path), store).histories.autoUpdateTime, expected);
}

void SettingsFileTest::passwordsComeBackWithTheirEntries() {
    Histories histories;
    histories.servers[0] = "a.example.net:27500:QW:pass word:with colon";
    histories.servers[1] = "b.example.net:27910:Q2:";
    histories.servers[2] = "c.example.net:27960:Q3:\xe9t\xe9";
    histories.commands[0] = "status";
    histories.autoUpdateTime = 7;
    ProfileFile file(m_path);
    MemorySecretStore store;
    QVERIFY(store.Write("b.example.net:27910:Q2", "stale"));

    SaveResult saved = SaveSettings(file, store, histories);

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

    QCOMPARE(loaded.histories.servers, histories.servers);
    QCOMPARE(loaded.histories.commands, histories.commands);
    QCOMPARE(loaded.histories.autoUpdateTime, 7);
    QCOMPARE(loaded.secretStoreError, QString());
}

void SettingsFileTest::passwordOfAnOlderVersionMovesToTheStore() {
    QVERIFY(WriteBytes(m_path, "[servers]\n0=a:1:QW:oldpw\n1=b:2:Q2\n"));
    ProfileFile file(m_path);
    MemorySecretStore store;
    QVERIFY(store.Write("a:1:QW", "storepw"));
    QVERIFY(store.Write("b:2:Q2", "bpw"));

    LoadResult loaded = LoadSettings(file, store);

    QCOMPARE(loaded.histories.servers[0], QByteArray("a:1:QW:oldpw"));
    QCOMPARE(loaded.histories.servers[1], QByteArray("b:2:Q2:bpw"));

    QVERIFY(SaveSettings(file, store, loaded.histories).settingsWritten);

    QCOMPARE(ReadBytes(m_path),
             QByteArray("[servers]\n0=a:1:QW\n1=b:2:Q2\n\n[options]\nauto_update_time=15\n"));
    QCOMPARE(store.Entries(), (Entries{{"a:1:QW", "oldpw"}, {"b:2:Q2", "bpw"}}));
    QCOMPARE(LoadSettings(file, store).histories.servers, loaded.histories.servers);
}

void SettingsFileTest::failedWrite_data() {
    QTest::addColumn<QByteArray>("failAt");
    QTest::addColumn<QList<QByteArray>>("writes");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<Entries>("filed");

    QTest::newRow("second server")
        << QByteArray("servers/1")
        << QList<QByteArray>{"servers/0", "servers/1", "options/auto_update_time"}
        << Native("[servers]\n0=a:1:QW\n\n[options]\nauto_update_time=33\n")
        << Entries{{"a:1:QW", "pa"}};
    QTest::newRow("first command")
        << QByteArray("commands/0")
        << QList<QByteArray>{"servers/0", "servers/1", "servers/2", "commands/0",
                             "options/auto_update_time"}
        << Native("[servers]\n0=a:1:QW\n1=b:2:Q2\n2=c:3:Q3\n\n[options]\nauto_update_time=33\n")
        << Entries{{"a:1:QW", "pa"}, {"b:2:Q2", "pb"}, {"c:3:Q3", "pc"}};
    QTest::newRow("interval")
        << QByteArray("options/auto_update_time")
        << QList<QByteArray>{"servers/0",  "servers/1",  "servers/2",
                             "commands/0", "commands/1", "options/auto_update_time"}
        << Native("[servers]\n0=a:1:QW\n1=b:2:Q2\n2=c:3:Q3\n\n[commands]\n0=status\n1=say hi\n")
        << Entries{{"a:1:QW", "pa"}, {"b:2:Q2", "pb"}, {"c:3:Q3", "pc"}};
}

void SettingsFileTest::failedWrite() {
    QFETCH(QByteArray, failAt);
    QFETCH(QList<QByteArray>, writes);
    QFETCH(QByteArray, contents);
    QFETCH(Entries, filed);
    Histories histories;
    histories.servers[0] = "a:1:QW:pa";
    histories.servers[1] = "b:2:Q2:pb";
    histories.servers[2] = "c:3:Q3:pc";
    histories.commands[0] = "status";
    histories.commands[1] = "say hi";
    histories.autoUpdateTime = 33;
    RecordingProfile file(m_path);
    file.failAt = failAt;
    MemorySecretStore store;

    SaveResult saved = SaveSettings(file, store, histories);

    QVERIFY(!saved.settingsWritten);
    QCOMPARE(saved.secretStoreError, QString());
    QCOMPARE(file.writes, writes);
    QCOMPARE(ReadBytes(m_path), contents);
    QCOMPARE(store.Entries(), filed);
}

// A store that cannot be reached costs the passwords, never the rest of the settings.
void SettingsFileTest::unavailableStore() {
    QVERIFY(WriteBytes(m_path, "[servers]\n0=a:1:QW\n1=b:2:Q2:legacy\n[commands]\n0=status\n"));
    ProfileFile file(m_path);
    MemorySecretStore store;
    store.SetFailing(true);

    LoadResult loaded = LoadSettings(file, store);

    QCOMPARE(loaded.histories.servers[0], QByteArray("a:1:QW:"));
    QCOMPARE(loaded.histories.servers[1], QByteArray("b:2:Q2:legacy"));
    QCOMPARE(loaded.histories.commands[0], QByteArray("status"));
    QVERIFY(!loaded.secretStoreError.isEmpty());

    loaded.histories.commands[1] = "say hi";
    SaveResult saved = SaveSettings(file, store, loaded.histories);

    QVERIFY(saved.settingsWritten);
    QVERIFY(!saved.secretStoreError.isEmpty());
    QCOMPARE(ReadBytes(m_path), QByteArray("[servers]\n0=a:1:QW\n1=b:2:Q2\n[commands]\n0=status\n"
                                           "1=say hi\n\n[options]\nauto_update_time=15\n"));
}

QTEST_GUILESS_MAIN(SettingsFileTest)
#include "SettingsFileTest.moc"
