// Reading a "cvarlist" reply into rows of names and values, and the order the list shows them in.
#include <QTest>

#include "ConsoleVariables.h"
#include "framework/Text.h"

namespace {

using Rows = QList<QPair<QByteArray, QByteArray>>;

// The print reply's header as Quake 2 and Quake 3 send it.
const QByteArray kHeader("\xff\xff\xff\xffprint\n");

// Rows come out in the order Parse gives them, so comparing against this list checks the count and
// order of the rows as well as their text.
Rows Parsed(const QByteArray& reply) {
    Rows rows;
    for (const ConsoleVariables::Row& row : ConsoleVariables::Parse(reply))
        rows.append({row.name, row.value});
    return rows;
}

} // namespace

// Qt Test pairs each slot ending in _data with the slot of the same name: the first fills a table,
// the second runs once for each row of it.
class ConsoleVariablesTest : public QObject {
    Q_OBJECT
private slots:
    void namesComeCleanFromEveryLayout_data();
    void namesComeCleanFromEveryLayout();
    void linesThatHoldNoVariableGiveNoRow_data();
    void linesThatHoldNoVariableGiveNoRow();
    void namesSortWithoutRegardToCase_data();
    void namesSortWithoutRegardToCase();
};

void ConsoleVariablesTest::namesComeCleanFromEveryLayout_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<Rows>("rows");
    // The flag columns differ in width between games, so the name can't be cut at a fixed offset.
    // The closing count line has no quotes and must add no row.
    QTest::newRow("Quake 2, 4 flag columns")
        << kHeader + "S    hostname \"Box\"\nSUNL maxclients \"16\"\n     dmflags \"0\"\n3 cvars\n"
        << Rows{{"hostname", "Box"}, {"maxclients", "16"}, {"dmflags", "0"}};
    QTest::newRow("Quake 3 1.32, 7 flag columns")
        << kHeader +
               "S     A sv_hostname \"Box\"\nSURIALC g_gametype \"4\"\n        timescale \"1\"\n"
               "\n3 total cvars\n3 cvar indexes\n"
        << Rows{{"sv_hostname", "Box"}, {"g_gametype", "4"}, {"timescale", "1"}};
    QTest::newRow("ioquake3, 9 flag columns and a variable of the operator's")
        << kHeader + "S R     A sv_hostname \"Box\"\n        ? mine \"5\"\nSURIALCV? all \"x\"\n"
                     "\n3 total cvars\n3 cvar indexes\n"
        << Rows{{"sv_hostname", "Box"}, {"mine", "5"}, {"all", "x"}};
    // A QuakeWorld server found by detection answers with the shorter header: the first 10
    // characters go all the same, here the first flag column.
    QTest::newRow("QuakeWorld header")
        << QByteArray("\xff\xff\xff\xffn") + "     S    hostname \"Box\"\n"
        << Rows{{"hostname", "Box"}};
    // A value ends at the second quote, so c gives "say " and drops the rest. With no closing
    // quote, as for d, the row stays but its value is empty.
    QTest::newRow("values: empty, with blanks, with a third quote, cut short")
        << kHeader + "S   a \"\"\n    b \"two words \"\n    c \"say \"hi\"\"\n    d \"cut sh"
        << Rows{{"a", ""}, {"b", "two words "}, {"c", "say "}, {"d", ""}};
    QTest::newRow("CR LF line ends") << kHeader + "S    a \"1\"\r\n     b \"2\"\r\n"
                                     << Rows{{"a", "1"}, {"b", "2"}};
    // The header is 10 bytes long, four \xff, "print" and the line feed, so here the name starts
    // at byte 10 with no blank in front.
    QTest::newRow("name right after the header") << kHeader + "name \"v\"\n" << Rows{{"name", "v"}};
}

void ConsoleVariablesTest::namesComeCleanFromEveryLayout() {
    QFETCH(QByteArray, reply);
    QFETCH(Rows, rows);
    QCOMPARE(Parsed(reply), rows);
}

void ConsoleVariablesTest::linesThatHoldNoVariableGiveNoRow_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<Rows>("rows");
    QTest::newRow("empty reply") << QByteArray() << Rows{};
    QTest::newRow("header only") << kHeader << Rows{};
    // Only 7 bytes, so dropping the 10 of the header must not run past the end.
    QTest::newRow("shorter than the header") << QByteArray("\xff\xff\xff\xffpri") << Rows{};
    QTest::newRow("a line without quotes between variables")
        << kHeader + "    a \"1\"\n    no quotes here\n\n\n    b \"2\"\n"
        << Rows{{"a", "1"}, {"b", "2"}};
    // The cut comes before any quote, so the line gives no row, unlike a cut inside the value,
    // which keeps the name.
    QTest::newRow("a line cut inside its name")
        << kHeader + "    a \"1\"\n    sv_hostn" << Rows{{"a", "1"}};
    QTest::newRow("nothing in front of the quote")
        << kHeader + "\"lonely\"\n    \"v\"\n    b \"2\"\n"
        << Rows{{"b", "2"}};
}

void ConsoleVariablesTest::linesThatHoldNoVariableGiveNoRow() {
    QFETCH(QByteArray, reply);
    QFETCH(Rows, rows);
    QCOMPARE(Parsed(reply), rows);
}

void ConsoleVariablesTest::namesSortWithoutRegardToCase_data() {
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<int>("order"); // -1: first goes first, 0: equal, +1: second goes first
    QTest::newRow("underscore before letters")
        << QByteArray("sv_hostname") << QByteArray("svx") << -1;
    // This pins the direction of the case folding: '_' is 0x5F, below 'a' (0x61) but above 'A'
    // (0x41). Folding to capitals would turn the result into 1.
    QTest::newRow("underscore before capitals") << QByteArray("sv_x") << QByteArray("SVA") << -1;
    QTest::newRow("digits before underscore") << QByteArray("sv2") << QByteArray("sv_") << -1;
    QTest::newRow("case ignored") << QByteArray("TimeLimit") << QByteArray("timelimit") << 0;
    QTest::newRow("prefix first") << QByteArray("g_game") << QByteArray("g_gametype") << -1;
    // Bytes must compare as unsigned: \xe9 is 233, above 'z' at 122, but as a signed char it would
    // be -23 and sort first.
    QTest::newRow("high bytes after letters") << QByteArray("\xe9t\xe9") << QByteArray("z") << 1;
}

void ConsoleVariablesTest::namesSortWithoutRegardToCase() {
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(int, order);
    // Only the sign counts, so the comparison may return a difference of any size.
    auto sign = [](int value) { return (value > 0) - (value < 0); };
    QCOMPARE(sign(fw::CompareNoCase(first, second)), order);
    // Swapping the arguments must flip the sign, which sorting relies on; equal names stay 0.
    QCOMPARE(sign(fw::CompareNoCase(second, first)), -order);
}

// The tests handle only byte arrays, so no application object is created.
QTEST_APPLESS_MAIN(ConsoleVariablesTest)
#include "ConsoleVariablesTest.moc"
