// SPDX-License-Identifier: GPL-3.0-or-later
// The watch list's edits: one entry a server however it is spelt, and imports from the history
// and from a plain list of servers.
#include "WatchList.h"

#include <QTemporaryDir>
#include <QTest>

#include "TestFiles.h"
#include "WatchedServerText.h"

namespace {

using namespace Qt::StringLiterals; // "_ba": byte arrays with a NUL inside

using Entries = QList<QByteArray>;

Entries EntriesOf(const WatchList& list) {
    Entries entries;
    for (const WatchedServer& server : list.Servers())
        entries.append(server.entry);
    return entries;
}

WatchList ListOf(const Entries& entries) {
    WatchList list;
    for (const QByteArray& entry : entries) {
        if (!list.Add({entry, {}, {}, {}}))
            qFatal("fixture entry refused: %s", entry.constData());
    }
    return list;
}

} // namespace

class WatchListTest : public QObject {
    Q_OBJECT

private slots:
    void add_data();
    void add();
    void editsFindTheServerByAnySpelling_data();
    void editsFindTheServerByAnySpelling();
    void editsOfAServerNotWatched();
    void groupsInTheOrderOfTheirFirstServer();
    void importHistory();
    void importText_data();
    void importText();
    void importFile();
    void importNameAndGroup();
};

void WatchListTest::add_data() {
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("added");
    QTest::addColumn<Entries>("after");

    const Entries before{"a.example.net:27960:Q3", "b.example.net:27500:QW"};
    const QByteArray q3 = "a.example.net:27960:Q3";
    QTest::newRow("new server") << QByteArray("c.example.net:27910:Q2") << true
                                << before + Entries{"c.example.net:27910:Q2"};
    QTest::newRow("same text") << q3 << false << before;
    QTest::newRow("address in another case")
        << QByteArray("A.Example.NET:27960:Q3") << false << before;
    QTest::newRow("type code in another case")
        << QByteArray("a.example.net:27960:q3") << false << before;
    QTest::newRow("port with a leading zero")
        << QByteArray("a.example.net:027960:Q3") << false << before;
    QTest::newRow("with a password: the same server")
        << QByteArray("a.example.net:27960:Q3:secret") << false << before;
    QTest::newRow("another port") << QByteArray("a.example.net:27961:Q3") << true
                                  << before + Entries{"a.example.net:27961:Q3"};
    QTest::newRow("another type") << QByteArray("a.example.net:27960:DP") << true
                                  << before + Entries{"a.example.net:27960:DP"};
    QTest::newRow("type to be learnt") << QByteArray("d.example.net:27960:??") << true
                                       << before + Entries{"d.example.net:27960:??"};
    QTest::newRow("bracketed IPv6")
        << QByteArray("[::1]:26000:DP") << true << before + Entries{"[::1]:26000:DP"};
    QTest::newRow("a new server's password goes")
        << QByteArray("e:1:QW:pw") << true << before + Entries{"e:1:QW"};

    struct NotAServer {
        const char* why;
        QByteArray entry;
    };
    const NotAServer refused[] = {
        {"empty", ""},
        {"address alone", "host"},
        {"no type", "host:27960"},
        {"port 0", "host:0:Q3"},
        {"port too large", "host:70000:Q3"},
        {"port not a number", "host:x:Q3"},
        {"type of three letters", "host:27960:Q3x"},
        {"type of one letter", "host:27960:Q"},
        {"no address", ":27960:Q3"},
        {"unclosed bracket", "[::1:27960:Q3"},
        {"bare IPv6", "::1:27960:Q3"},
        {"address too long to remember", QByteArray(64, 'a') + ":1:Q3"},
        {"NUL in the address", "127.0.0.1\0evil:27960:Q3"_ba},
        {"blank in the address", "a host:27960:Q3"},
        {"control character in the address", "host\x7f:27960:Q3"},
    };
    for (const NotAServer& row : refused)
        QTest::newRow(row.why) << row.entry << false << before;
}

void WatchListTest::add() {
    QFETCH(QByteArray, entry);
    QFETCH(bool, added);
    QFETCH(Entries, after);
    WatchList list = ListOf({"a.example.net:27960:Q3", "b.example.net:27500:QW"});

    QCOMPARE(list.Add({entry, QStringLiteral("name"), {}, {}}), added);

    QCOMPARE(EntriesOf(list), after);
    if (added)
        QCOMPARE(list.Servers().back().name, QStringLiteral("name"));
}

void WatchListTest::editsFindTheServerByAnySpelling_data() {
    QTest::addColumn<QByteArray>("spelling");

    QTest::newRow("as stored") << QByteArray("b.example.net:27500:QW");
    QTest::newRow("in capitals") << QByteArray("B.EXAMPLE.NET:27500:QW");
    QTest::newRow("as a whole entry") << QByteArray("b.example.net:27500:QW:pw");
}

void WatchListTest::editsFindTheServerByAnySpelling() {
    QFETCH(QByteArray, spelling);
    WatchList list = ListOf({"a:1:QW", "b.example.net:27500:QW", "c:1:QW"});

    QCOMPARE(list.IndexOf(spelling), 1);
    QVERIFY(list.Rename(spelling, QStringLiteral("Bee")));
    QVERIFY(list.MoveToGroup(spelling, QStringLiteral("Mine")));
    QCOMPARE(list.Servers()[1], (WatchedServer{"b.example.net:27500:QW", "Bee", "Mine", {}}));
    // Only that one changed.
    QCOMPARE(list.Servers()[0], (WatchedServer{"a:1:QW", {}, {}, {}}));
    QCOMPARE(list.Servers()[2], (WatchedServer{"c:1:QW", {}, {}, {}}));

    QVERIFY(list.Rename(spelling, {}));
    QVERIFY(list.MoveToGroup(spelling, {}));
    QCOMPARE(list.Servers()[1], (WatchedServer{"b.example.net:27500:QW", {}, {}, {}}));

    QVERIFY(list.Remove(spelling));
    QCOMPARE(EntriesOf(list), (Entries{"a:1:QW", "c:1:QW"}));
    QVERIFY(!list.Contains(spelling));
}

void WatchListTest::editsOfAServerNotWatched() {
    WatchList list = ListOf({"a:1:QW"});
    const WatchList before = list;

    QVERIFY(!list.Rename("a:2:QW", QStringLiteral("x")));
    QVERIFY(!list.MoveToGroup("a:1:Q2", QStringLiteral("x")));
    QVERIFY(!list.Remove("b:1:QW"));
    QVERIFY(!list.Remove("nonsense"));

    QCOMPARE(list.Servers(), before.Servers());
}

void WatchListTest::groupsInTheOrderOfTheirFirstServer() {
    WatchList list = ListOf({"a:1:QW", "b:1:QW", "c:1:QW", "d:1:QW", "e:1:QW"});
    list.MoveToGroup("a:1:QW", QStringLiteral("Public"));
    list.MoveToGroup("b:1:QW", QStringLiteral("Clan"));
    list.MoveToGroup("c:1:QW", QStringLiteral("Public"));
    list.MoveToGroup("e:1:QW", QStringLiteral("clan")); // another group: case counts in a name

    QCOMPARE(list.Groups(), (QStringList{QStringLiteral("Public"), QStringLiteral("Clan"),
                                         QStringLiteral("clan")}));
}

// History entries are whole entries: each server comes once, with the password it was used with.
void WatchListTest::importHistory() {
    WatchList list = ListOf({"b:1:QW"});

    int added = list.ImportHistory(
        {"a:27960:Q3:pa", "B:1:QW:pb", "", "c:27910:Q2:", "a:27960:Q3:other", "[::1]:26000:DP:p6"});

    QCOMPARE(added, 3);
    QCOMPARE(list.Servers(), (QList<WatchedServer>{{"b:1:QW", {}, {}, {}},
                                                   {"a:27960:Q3", {}, {}, "pa"},
                                                   {"c:27910:Q2", {}, {}, {}},
                                                   {"[::1]:26000:DP", {}, {}, "p6"}}));
    QCOMPARE(list.ImportHistory({"a:27960:Q3:pa"}), 0);
}

void WatchListTest::importText_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("alreadyWatched");
    QTest::addColumn<QStringList>("errorLines"); // how each error begins
    QTest::addColumn<Entries>("after");

    const Entries before{"watched.example.net:27960:Q3"};
    QTest::newRow("comments and blank lines")
        << QByteArray("# my servers\n\n  a.example.net:27500:QW  # the QW one\r\n   \n"
                      "b.example.net:27910:q2\n")
        << 2 << 0 << QStringList{}
        << before + Entries{"a.example.net:27500:QW", "b.example.net:27910:Q2"};
    QTest::newRow("types by either spelling, or none")
        << QByteArray("a:1:DP\nb:1:dp\nc:1:auto\nd:1\n") << 4 << 0 << QStringList{}
        << before + Entries{"a:1:DP", "b:1:DP", "c:1:??", "d:1:??"};
    QTest::newRow("default ports")
        << QByteArray("a.example.net\nb.example.net:27500:QW\n") << 2 << 0 << QStringList{}
        << before + Entries{"a.example.net:27960:??", "b.example.net:27500:QW"};
    QTest::newRow("IPv6") << QByteArray("[::1]:26000:DP\n") << 1 << 0 << QStringList{}
                          << before + Entries{"[::1]:26000:DP"};
    QTest::newRow("already watched, by any spelling")
        << QByteArray("WATCHED.example.net:27960:Q3\nwatched.example.net:27960:q3\n") << 0 << 2
        << QStringList{} << before;
    QTest::newRow("bad lines are told by number, the good ones taken")
        << QByteArray("a:1:QW\nb:1:Q9\n# c:0:QW\nc:0:QW\nd:99999:QW\ne:1:Q2\n") << 2 << 0
        << QStringList{QStringLiteral("line 2: "), QStringLiteral("line 4: "),
                       QStringLiteral("line 5: ")}
        << before + Entries{"a:1:QW", "e:1:Q2"};
    QTest::newRow("an address too long to remember")
        << QByteArray(QByteArray(64, 'h') + ":1:QW\n") << 0 << 0
        << QStringList{QStringLiteral("cannot watch ")} << before;
    QTest::newRow("empty") << QByteArray() << 0 << 0 << QStringList{} << before;
    QTest::newRow("a byte-order mark in front")
        << QByteArray("\xEF\xBB\xBF"
                      "a:1:QW\n")
        << 1 << 0 << QStringList{} << before + Entries{"a:1:QW"};
    QTest::newRow("words, a NUL, a password: no servers")
        << "not a server line\n127.0.0.1\0evil:1:QW\nb:1:QW:hunter2\na:1:QW\n"_ba << 1 << 0
        << QStringList{QStringLiteral("line 1: not an address"),
                       QStringLiteral("line 2: not an address"),
                       QStringLiteral("line 3: a password has no place in a server list")}
        << before + Entries{"a:1:QW"};
}

void WatchListTest::importText() {
    QFETCH(QByteArray, text);
    QFETCH(int, added);
    QFETCH(int, alreadyWatched);
    QFETCH(QStringList, errorLines);
    QFETCH(Entries, after);
    WatchList list = ListOf({"watched.example.net:27960:Q3"});

    WatchList::ImportReport report = list.ImportText(text);

    QCOMPARE(report.added, added);
    QCOMPARE(report.alreadyWatched, alreadyWatched);
    QCOMPARE(report.errors.size(), errorLines.size());
    for (qsizetype i = 0; i < errorLines.size(); ++i)
        QVERIFY2(report.errors[i].startsWith(errorLines[i]), qPrintable(report.errors[i]));
    QVERIFY(!report.errors.join(' ').contains(QStringLiteral("hunter2")));
    QCOMPARE(EntriesOf(list), after);
}

// The exporter's servers file names each server and its group; the import keeps both.
void WatchListTest::importNameAndGroup() {
    WatchList list;

    WatchList::ImportReport report =
        list.ImportText("a:1:QW name=\"Caf\xC3\xA9 \\\"1\\\"\" group=\"EU\"\nb:2:Q3\n");

    QCOMPARE(report.added, 2);
    QCOMPARE(list.Servers().size(), 2);
    QCOMPARE(list.Servers()[0].name, QStringLiteral("Caf\u00e9 \"1\""));
    QCOMPARE(list.Servers()[0].group, QStringLiteral("EU"));
    QCOMPARE(list.Servers()[1].name, QString());
    QCOMPARE(list.Servers()[1].group, QString());
}

void WatchListTest::importFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("servers.txt"));
    QVERIFY(WriteBytes(path, "a:1:QW\nb:1:Q9\n"));
    WatchList list;

    WatchList::ImportReport report = list.ImportFile(path);

    QCOMPARE(report.added, 1);
    QCOMPARE(report.errors.size(), 1);
    QCOMPARE(EntriesOf(list), Entries{"a:1:QW"});

    const QString missing = dir.filePath(QStringLiteral("missing.txt"));
    report = list.ImportFile(missing);

    QCOMPARE(report.added, 0);
    QCOMPARE(report.errors.size(), 1);
    QVERIFY2(report.errors.front().startsWith(missing + QStringLiteral(": ")),
             qPrintable(report.errors.front()));
    QCOMPARE(EntriesOf(list), Entries{"a:1:QW"});
}

QTEST_GUILESS_MAIN(WatchListTest)
#include "WatchListTest.moc"
