// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProfileFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "TestFiles.h"

#include <climits>

namespace {

// As the Windows version left it: CRLF, comments, blanks around names and values, quotes, names
// in any case, sections the program does not know, and a last line without its line end.
const QByteArray kWindowsFile = "; Kestrun settings\r\n"
                                "[Servers]\r\n"
                                "0 = quake.example.net:27500:QW\r\n"
                                "1=10.0.0.2:27910:Q2\r\n"
                                "  ; 2=commented.example.net:27960:Q3\r\n"
                                "\r\n"
                                "[ commands ]\r\n"
                                "0=\"say hello\"\r\n"
                                "1='status'\r\n"
                                "2=\"half quoted'\r\n"
                                "3=\r\n"
                                "4 =  map  q3dm17  \r\n"
                                "a line without an equals sign\r\n"
                                "\r\n"
                                "[Unknown]\r\n"
                                "5=from an unknown section\r\n"
                                "[servers]\r\n"
                                "0=second.example.net:27500:QW\r\n"
                                "5=only-in-second.example.net:27500:QW\r\n"
                                "[OPTIONS]\r\n"
                                "Auto_Update_Time = 30";

const QByteArray kNone = "<none>";

} // namespace

class ProfileFileTest : public QObject {
    Q_OBJECT

private slots:
    void readsWindowsFile_data();
    void readsWindowsFile();
    void readsIntegers_data();
    void readsIntegers();
    void writeKeepsEverythingElse_data();
    void writeKeepsEverythingElse();
    void writeCreatesMissingFile();
    void editsLandTogetherAtCommit();
    void failedWriteChangesNothing_data();
    void failedWriteChangesNothing();
    void writeFailingMidwayKeepsOldFile();
    void readsWholeSection_data();
    void readsWholeSection();
    void replacesSection_data();
    void replacesSection();

private:
    QTemporaryDir m_dir;
};

void ProfileFileTest::readsWindowsFile_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("expected");

    struct Row {
        const char* name;
        QByteArray section, key, expected;
    };
    const Row rows[] = {
        {"blanks around the equals sign", "servers", "0", "quake.example.net:27500:QW"},
        {"names in another case", "SERVERS", "1", "10.0.0.2:27910:Q2"},
        {"commented-out key", "servers", "2", kNone},
        {"key only in a later section of the name", "servers", "5", kNone},
        {"blanks inside the brackets", "Commands", "0", "say hello"},
        {"single quotes", "commands", "1", "status"},
        {"unmatched quotes stay", "commands", "2", "\"half quoted'"},
        {"empty value is not missing", "commands", "3", ""},
        {"blanks inside the value stay", "commands", "4", "map  q3dm17"},
        {"line without an equals sign", "commands", "a line without an equals sign", kNone},
        {"unknown section", "unknown", "5", "from an unknown section"},
        {"last line without a line end", "options", "auto_update_time", "30"},
        {"missing section", "nosuch", "0", kNone},
        {"section name with brackets", "[servers]", "0", kNone},
    };
    for (const char* style : {"CRLF", "LF"}) {
        QByteArray data = kWindowsFile;
        if (QByteArray(style) == "LF")
            data.replace("\r\n", "\n");
        for (const Row& row : rows)
            QTest::addRow("%s, %s", style, row.name)
                << data << row.section << row.key << row.expected;
    }
}

void ProfileFileTest::readsWindowsFile() {
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, expected);
    QString path = m_dir.filePath(QStringLiteral("read.INI"));
    QVERIFY(WriteBytes(path, data));

    QCOMPARE(ProfileFile(path).GetString(section, key, kNone), expected);
}

void ProfileFileTest::readsIntegers_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("expected");

    QTest::newRow("number") << QByteArray("[options]\nv=30\n") << 30;
    QTest::newRow("plus sign") << QByteArray("[options]\nv=+7\n") << 7;
    QTest::newRow("text behind the digits") << QByteArray("[options]\nv = 42 seconds\n") << 42;
    QTest::newRow("quoted") << QByteArray("[options]\nv=\"25\"\n") << 25;
    QTest::newRow("no digits") << QByteArray("[options]\nv=soon\n") << 0;
    QTest::newRow("empty") << QByteArray("[options]\nv=\n") << 0;
    QTest::newRow("negative") << QByteArray("[options]\nv=-5\n") << 0;
    QTest::newRow("too large") << QByteArray("[options]\nv=99999999999\n") << INT_MAX;
    QTest::newRow("missing key") << QByteArray("[options]\nw=30\n") << 15;
    QTest::newRow("missing file") << kNone << 15;
}

void ProfileFileTest::readsIntegers() {
    QFETCH(QByteArray, data);
    QFETCH(int, expected);
    QString path = m_dir.filePath(QStringLiteral("int.INI"));
    QFile::remove(path);
    if (data != kNone)
        QVERIFY(WriteBytes(path, data));

    QCOMPARE(ProfileFile(path).GetInt("options", "v", 15), expected);
}

void ProfileFileTest::writeKeepsEverythingElse_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QByteArray>("readBack");

    QTest::newRow("replaced in place")
        << QByteArray("; top\r\n[Servers]\r\n0 = old:1:QW\r\n1=keep:1:QW\r\n\r\n[x]\r\n0=y\r\n")
        << QByteArray("servers") << QByteArray("0") << QByteArray("new:2:Q2")
        << QByteArray("; top\r\n[Servers]\r\n0=new:2:Q2\r\n1=keep:1:QW\r\n\r\n[x]\r\n0=y\r\n")
        << QByteArray("new:2:Q2");
    QTest::newRow("the file's spelling of the key stays")
        << QByteArray("[Options]\nAuto_Update_Time=30\n") << QByteArray("options")
        << QByteArray("AUTO_UPDATE_TIME") << QByteArray("45")
        << QByteArray("[Options]\nAuto_Update_Time=45\n") << QByteArray("45");
    QTest::newRow("last line without a line end replaced")
        << QByteArray("[o]\nk=1") << QByteArray("o") << QByteArray("k") << QByteArray("2")
        << QByteArray("[o]\nk=2") << QByteArray("2");
    QTest::newRow("new key after the section's last key")
        << QByteArray("[servers]\r\n0=a:1:QW\r\n; note\r\n\r\n[options]\r\nx=1\r\n")
        << QByteArray("servers") << QByteArray("1") << QByteArray("b:2:Q2")
        << QByteArray("[servers]\r\n0=a:1:QW\r\n1=b:2:Q2\r\n; note\r\n\r\n[options]\r\nx=1\r\n")
        << QByteArray("b:2:Q2");
    QTest::newRow("new key in a section without keys")
        << QByteArray("[servers]\n\n[options]\nx=1\n") << QByteArray("servers") << QByteArray("0")
        << QByteArray("v") << QByteArray("[servers]\n0=v\n\n[options]\nx=1\n") << QByteArray("v");
    QTest::newRow("new key behind a last line without a line end")
        << QByteArray("[servers]\r\n0=a:1:QW") << QByteArray("servers") << QByteArray("1")
        << QByteArray("b") << QByteArray("[servers]\r\n0=a:1:QW\r\n1=b\r\n") << QByteArray("b");
    QTest::newRow("new key into the first of two sections of a name")
        << QByteArray("[s]\na=1\n[t]\nb=2\n[S]\nc=3\n") << QByteArray("s") << QByteArray("c")
        << QByteArray("4") << QByteArray("[s]\na=1\nc=4\n[t]\nb=2\n[S]\nc=3\n") << QByteArray("4");
    QTest::newRow("the first line end decides")
        << QByteArray("[s]\nk=1\r\n") << QByteArray("s") << QByteArray("j") << QByteArray("2")
        << QByteArray("[s]\nk=1\r\nj=2\n") << QByteArray("2");
    QTest::newRow("new section at the end")
        << QByteArray("[servers]\r\n0=a:1:QW\r\n") << QByteArray("options")
        << QByteArray("auto_update_time") << QByteArray("15")
        << QByteArray("[servers]\r\n0=a:1:QW\r\n\r\n[options]\r\nauto_update_time=15\r\n")
        << QByteArray("15");
    QTest::newRow("new section behind a blank last line")
        << QByteArray("[servers]\n0=a:1:QW\n\n") << QByteArray("options") << QByteArray("k")
        << QByteArray("1") << QByteArray("[servers]\n0=a:1:QW\n\n[options]\nk=1\n")
        << QByteArray("1");
    QTest::newRow("empty file") << QByteArray() << QByteArray("options") << QByteArray("k")
                                << QByteArray("1") << Native("[options]\nk=1\n") << QByteArray("1");
    QTest::newRow("line breaks in the value")
        << QByteArray("[s]\r\nk=1\r\n") << QByteArray("s") << QByteArray("k")
        << QByteArray("x\r\n[evil]\nk=2\r") << QByteArray("[s]\r\nk=x  [evil] k=2 \r\n")
        << QByteArray("x  [evil] k=2");
    QTest::newRow("line breaks in the names")
        << QByteArray("[x]\nk=1\n") << QByteArray("a\nb") << QByteArray("k\r\n1") << QByteArray("v")
        << QByteArray("[x]\nk=1\n\n[a b]\nk  1=v\n") << QByteArray("v");
}

void ProfileFileTest::writeKeepsEverythingElse() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, after);
    QFETCH(QByteArray, readBack);
    QString path = m_dir.filePath(QStringLiteral("write.INI"));
    QVERIFY(WriteBytes(path, before));
    ProfileFile file(path);

    file.WriteString(section, key, value);
    QVERIFY(file.Commit());

    QCOMPARE(ReadBytes(path), after);
    QCOMPARE(file.GetString(section, key, kNone), readBack);
    QCOMPARE(ProfileFile(path).GetString(section, key, kNone), readBack);
}

void ProfileFileTest::writeCreatesMissingFile() {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Kestrun.INI"));
    ProfileFile file(path);

    file.WriteInt("options", "auto_update_time", 15);
    file.WriteString("servers", "0", "a:1:QW");
    file.WriteString("Options", "other", "x");
    QVERIFY(file.Commit());

    QCOMPARE(ReadBytes(path),
             Native("[options]\nauto_update_time=15\nother=x\n\n[servers]\n0=a:1:QW\n"));
    QCOMPARE(file.GetInt("OPTIONS", "auto_update_time", 0), 15);
    QCOMPARE(Listing(dir.path()), QStringList{QStringLiteral("Kestrun.INI")});
}

// Writes change the lines in memory, which reads of the same object see; the file changes only at
// the commit, all at once, and no temporary file stays behind.
void ProfileFileTest::editsLandTogetherAtCommit() {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Kestrun.INI"));
    const QByteArray old = "; mine\r\n[servers]\r\n0=a:1:QW\r\n[mine]\r\nx=1\r\n";
    QVERIFY(WriteBytes(path, old));
    ProfileFile file(path);

    file.WriteString("servers", "0", "b:2:Q2");
    file.WriteString("servers", "1", "a:1:QW");
    file.WriteString("commands", "0", "status");
    file.WriteInt("options", "auto_update_time", 20);

    QCOMPARE(ReadBytes(path), old);
    QCOMPARE(file.GetString("servers", "0"), QByteArray("b:2:Q2"));
    QCOMPARE(file.GetInt("options", "auto_update_time", 15), 20);
    QCOMPARE(ProfileFile(path).GetString("servers", "0"), QByteArray("a:1:QW"));

    QVERIFY(file.Commit());

    QCOMPARE(ReadBytes(path), QByteArray("; mine\r\n[servers]\r\n0=b:2:Q2\r\n1=a:1:QW\r\n[mine]\r\n"
                                         "x=1\r\n\r\n[commands]\r\n0=status\r\n\r\n"
                                         "[options]\r\nauto_update_time=20\r\n"));
    QCOMPARE(Listing(dir.path()), QStringList{QStringLiteral("Kestrun.INI")});
}

void ProfileFileTest::failedWriteChangesNothing_data() {
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<bool>("pathIsFolder");

    // A missing folder is made; one that cannot be, because a file stands in its place, fails.
    QTest::newRow("folder cannot be made") << QStringLiteral("blocked/Kestrun.INI") << false;
    QTest::newRow("path is a folder") << QStringLiteral("Kestrun.INI") << true;
}

void ProfileFileTest::failedWriteChangesNothing() {
    QFETCH(QString, relativePath);
    QFETCH(bool, pathIsFolder);
    QTemporaryDir dir;
    QString path = dir.filePath(relativePath);
    if (pathIsFolder)
        QVERIFY(QDir(dir.path()).mkdir(relativePath));
    if (relativePath.contains(QLatin1Char('/'))) {
        QFile blocker(dir.filePath(relativePath.section(QLatin1Char('/'), 0, 0)));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    QStringList listing = Listing(dir.path());

    ProfileFile file(path);
    file.WriteString("servers", "0", "a:1:QW");
    QVERIFY(!file.Commit());

    QCOMPARE(Listing(dir.path()), listing);
    QCOMPARE(QFileInfo(path).isDir(), pathIsFolder);
}

// The write itself fails half-way, as on a full disk: a file size limit does that even for root,
// whom permissions would not stop.
void ProfileFileTest::writeFailingMidwayKeepsOldFile() {
#ifdef Q_OS_UNIX
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Kestrun.INI"));
    const QByteArray old = "[servers]\r\n0=a:1:QW\r\n";
    QVERIFY(WriteBytes(path, old));

    ProfileFile file(path);
    file.WriteString("servers", "1", QByteArray(200, 'x'));
    bool written = true;
    {
        FileSizeLimit limit(old.size() + 8);
        QVERIFY(limit.IsSet());
        written = file.Commit();
    }

    QVERIFY(!written);
    QCOMPARE(ReadBytes(path), old);
    QCOMPARE(Listing(dir.path()), QStringList{QStringLiteral("Kestrun.INI")});
#else
    QSKIP("needs a file size limit");
#endif
}

using KeyValues = ProfileFile::KeyValues;

void ProfileFileTest::readsWholeSection_data() {
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<KeyValues>("expected");

    QTest::newRow("in the order of the file, blanks and quotes as GetString")
        << QByteArray("commands")
        << KeyValues{{"0", "say hello"},
                     {"1", "status"},
                     {"2", "\"half quoted'"},
                     {"3", ""},
                     {"4", "map  q3dm17"}};
    QTest::newRow("the first section of the name alone")
        << QByteArray("SERVERS")
        << KeyValues{{"0", "quake.example.net:27500:QW"}, {"1", "10.0.0.2:27910:Q2"}};
    QTest::newRow("last line without a line end")
        << QByteArray("options") << KeyValues{{"Auto_Update_Time", "30"}};
    QTest::newRow("missing section") << QByteArray("watched") << KeyValues{};
}

void ProfileFileTest::readsWholeSection() {
    QFETCH(QByteArray, section);
    QFETCH(KeyValues, expected);
    QString path = m_dir.filePath(QStringLiteral("section.INI"));
    QVERIFY(WriteBytes(path, kWindowsFile));

    QCOMPARE(ProfileFile(path).Section(section), expected);
}

void ProfileFileTest::replacesSection_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<KeyValues>("keys");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("fewer keys: the old ones go")
        << QByteArray("[w]\r\n0=a\r\n1=b\r\n2=c\r\n[x]\r\n0=y\r\n") << KeyValues{{"0", "n"}}
        << QByteArray("[w]\r\n0=n\r\n[x]\r\n0=y\r\n");
    QTest::newRow("more keys, where the first one was")
        << QByteArray("; top\n[W]\n; about the list\n 0 = a\n\n; closing\n[x]\n0=y\n")
        << KeyValues{{"0", "b"}, {"1", "a"}}
        << QByteArray("; top\n[W]\n; about the list\n0=b\n1=a\n\n; closing\n[x]\n0=y\n");
    QTest::newRow("comments between keys stay, behind the keys")
        << QByteArray("[w]\n0=a\n; mine\n1=b\n") << KeyValues{{"0", "c"}}
        << QByteArray("[w]\n0=c\n; mine\n");
    QTest::newRow("a key that came twice goes with the others")
        << QByteArray("[w]\n0=a\n0=b\n") << KeyValues{{"0", "c"}} << QByteArray("[w]\n0=c\n");
    QTest::newRow("no keys: the header stays")
        << QByteArray("[w]\n0=a\n[x]\n0=y\n") << KeyValues{} << QByteArray("[w]\n[x]\n0=y\n");
    QTest::newRow("section without keys, header without a line end")
        << QByteArray("[x]\r\n0=y\r\n[w]") << KeyValues{{"0", "a"}}
        << QByteArray("[x]\r\n0=y\r\n[w]\r\n0=a\r\n");
    QTest::newRow("old keys to the end of a file without a last line end")
        << QByteArray("[w]\n0=a\n1=b") << KeyValues{{"0", "c"}} << QByteArray("[w]\n0=c\n");
    QTest::newRow("only the first section of the name")
        << QByteArray("[w]\n0=a\n[x]\n[W]\n0=b\n") << KeyValues{{"1", "c"}}
        << QByteArray("[w]\n1=c\n[x]\n[W]\n0=b\n");
    QTest::newRow("missing section added at the end")
        << QByteArray("[x]\r\n0=y") << KeyValues{{"0", "a"}, {"1", "b"}}
        << QByteArray("[x]\r\n0=y\r\n\r\n[w]\r\n0=a\r\n1=b\r\n");
    QTest::newRow("missing section with nothing to put in it")
        << QByteArray("[x]\n0=y\n") << KeyValues{} << QByteArray("[x]\n0=y\n");
    QTest::newRow("line breaks in names and values")
        << QByteArray("[w]\n") << KeyValues{{"0", "a\n[evil]\r\nk=1"}, {"1\n2", "b"}}
        << QByteArray("[w]\n0=a [evil]  k=1\n1 2=b\n");
}

void ProfileFileTest::replacesSection() {
    QFETCH(QByteArray, before);
    QFETCH(KeyValues, keys);
    QFETCH(QByteArray, after);
    QString path = m_dir.filePath(QStringLiteral("replace.INI"));
    QVERIFY(WriteBytes(path, before));
    ProfileFile file(path);

    file.ReplaceSection("w", keys);
    QVERIFY(file.Commit());

    QCOMPARE(ReadBytes(path), after);
    // What was written reads back, through the same object and through a fresh one.
    KeyValues expected;
    for (const auto& [key, value] : keys)
        expected.append({QByteArray(key).replace('\r', ' ').replace('\n', ' '),
                         QByteArray(value).replace('\r', ' ').replace('\n', ' ')});
    QCOMPARE(file.Section("w"), expected);
    QCOMPARE(ProfileFile(path).Section("w"), expected);
}

QTEST_GUILESS_MAIN(ProfileFileTest)
#include "ProfileFileTest.moc"
