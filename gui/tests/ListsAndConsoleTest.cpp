// SPDX-License-Identifier: GPL-3.0-or-later
// How the lists and the console show what servers send: colour codes drawn in colour and readable
// on light and dark palettes, cut cells whole in a tooltip, the key column fitted, the sort
// arrow, and a console to read and copy from.
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolTip>

#include "DesktopLook.h"
#include "WindowFixture.h"
#include "base/Text.h"
#include "framework/ColourDelegate.h"
#include "framework/ColourText.h"
#include "kestrun/testserver/TestServer.h"
#include "resources/resource.h"
#include "views/Console.h"
#include "views/ReportView.h"

namespace ts = kestrun::testserver;

namespace {

// OpenAndRefresh indexes this by the number behind a ts::Game, so each code must stand at its
// game's value. A game numbered above 3 would read past the end.
const char* const kTypeCodes[] = {"", "QW", "Q2", "Q3"};

// The score doubles as the userid, so players in one test need different scores to have different
// ids.
ts::Player P(const std::string& name, int score) {
    ts::Player player;
    player.name = name;
    player.score = score;
    player.userid = score;
    return player;
}

// The server must already be running, since its port goes into the entry, which reads address,
// port, type code and password with colons between. The password is the one the console tests
// depend on for their rcon commands.
void OpenAndRefresh(WindowFixture& window, ts::TestServer& server, ts::Game game) {
    window.Open({"127.0.0.1:" + QByteArray::number(server.port()) + ":" + kTypeCodes[int(game)] +
                 ":secret"});
    window.Click(IDC_GET_STATS);
    QCoreApplication::processEvents(); // what the lists do once their rows are in
}

// The shown row whose cell holds `text` as the server sent it; -1 when none does.
int RowOf(const ReportView* list, int column, const QByteArray& text) {
    // When two rows hold the same text, the first shown one is returned. The number counts rows as
    // they are sorted now, so look it up again after a sort or a refresh.
    return static_cast<int>(ListColumn(list, column).indexOf(text));
}

// Builds by hand what a view gives its delegate when it paints, so that Runs and IsCut can be
// asked about one cell without a paint. The index must belong to the list's own model, the one the
// view shows.
QStyleOptionViewItem OptionFor(ReportView* list, const QModelIndex& index) {
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.widget = list;
    // The cell's rectangle as the view lays it out now, so a changed column width counts only in
    // an option built after the change.
    option.rect = list->visualRect(index);
    // Set explicitly, because initFrom takes the active state from the window, and a test window
    // may not have the desktop's focus.
    option.state |= QStyle::State_Enabled | QStyle::State_Active;
    return option;
}

// Asks the delegate for the pieces it would draw, each with its text and colour, so tests can
// compare exact values instead of pixels. The row and column are those of the sorted view.
QList<fw::ColouredText> Runs(ReportView* list, int row, int column) {
    QModelIndex index = list->model()->index(row, column);
    return list->Delegate()->Runs(OptionFor(list, index), index);
}

QString Joined(const QList<fw::ColouredText>& runs) {
    QString text;
    for (const fw::ColouredText& run : runs)
        text += run.text;
    return text;
}

// Whether a pixel of the cell, as drawn, is near `colour`: the glyphs took it.
bool DrawnIn(ReportView* list, int row, int column, const QColor& colour) {
    // Grabbing renders the viewport afresh, so the picture shows the current rows and selection
    // even if nothing has been painted on screen yet.
    QImage image = list->viewport()->grab().toImage();
    QRect cell = list->visualRect(list->model()->index(row, column));
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x) {
            // On a scaled display the picture has more pixels than the widget has units. With a
            // viewport 300 wide and a picture 600 wide, x = 10 reads pixel 20.
            QColor pixel = image.pixelColor(x * image.width() / list->viewport()->width(),
                                            y * image.height() / list->viewport()->height());
            // The three channel differences are summed, because smoothed glyph edges blend with
            // the background. For a wanted (200, 0, 0), a pixel (190, 10, 10) differs by 30 and
            // counts, while (180, 20, 20) differs by 60 and does not.
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                    std::abs(pixel.blue() - colour.blue()) <
                40)
                return true;
        }
    }
    return false;
}

// The hue is a fraction of the colour circle: red is 0 and (255, 136, 0) is about 0.089. A grey
// has none and gives -1, so callers look at the saturation where a grey may turn up.
float Hue(const QColor& colour) {
    return colour.toHsl().hslHueF();
}

} // namespace

// Qt Test runs each private slot as a test, in the order declared. A slot ending in _data runs
// first and fills the table that its namesake reads with QFETCH, one run for each row. Every test
// opens its own window, so nothing carries over in a member.
class ListsAndConsoleTest : public QObject {
    Q_OBJECT
private slots:
    void readableColoursKeepTheirHue_data();
    void readableColoursKeepTheirHue();
    void namesAreDrawnInTheirColoursOnAnyPalette_data();
    void namesAreDrawnInTheirColoursOnAnyPalette();
    void namesSortByWhatTheyRead();
    void cutCellsShowTheirWholeTextAsATooltip();
    void keyColumnFitsItsLongestKeyOnTheFirstFillOnly_data();
    void keyColumnFitsItsLongestKeyOnTheFirstFillOnly();
    void playersHeaderShowsTheSortArrow();
    void keyColumnWidensToConsoleVariablesNames_data();
    void keyColumnWidensToConsoleVariablesNames();
    void consoleDrawsCodesInColourAndCopiesWhatItShows();
    void consoleReadsADarkPlacesServerByItsStatusWhateverItsType();
    void quakeWorldConsoleReadsAsTheGameDrawsIt();
    void consoleClearsFromItsContextMenu();
    void consoleEchoesEachCommandAndNamesEachServerOnce();
    void statusLineTellsTheLastGoodRefresh();
};

void ListsAndConsoleTest::readableColoursKeepTheirHue_data() {
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<bool>("unchanged");
    const QColor white(255, 255, 255), dark(0x1e, 0x1e, 0x1e), black(0, 0, 0);
    // By the usual WCAG formula pure red on white has a contrast of about 4.0, just short of the
    // 4.5 asked for, so even this common pair has to change.
    QTest::newRow("red on white") << QColor(255, 0, 0) << white << false;
    QTest::newRow("yellow on white") << QColor(255, 255, 0) << white << false;
    QTest::newRow("white on white") << QColor(255, 255, 255) << white << false;
    // Half transparent, so what the eye sees depends on the background too. The result must still
    // reach the full contrast.
    QTest::newRow("half white on white") << QColor(255, 255, 255, 128) << white << false;
    QTest::newRow("blue on dark") << QColor(0, 0, 255) << dark << false;
    // Contrast is 1 here and nothing can be darker than the background, so the only way to a
    // readable colour is up.
    QTest::newRow("black on black") << QColor(0, 0, 0) << black << false;
    // This row and the next start well above the limit, at about 12 and 8.6, and must come back
    // exactly as they went in.
    QTest::newRow("green on dark") << QColor(0, 255, 0) << dark << true;
    QTest::newRow("blue on white") << QColor(0, 0, 255) << white << true;
}

void ListsAndConsoleTest::readableColoursKeepTheirHue() {
    QFETCH(QColor, colour);
    QFETCH(QColor, background);
    QFETCH(bool, unchanged);
    QColor readable = fw::ReadableOn(colour, background);
    // 4.5 to 1 is the WCAG minimum for text of normal size.
    QVERIFY(fw::ContrastRatio(readable, background) >= 4.5);
    // Without this, a function that shifted every colour, readable or not, would pass the contrast
    // check as well.
    if (unchanged)
        QCOMPARE(readable, colour);
    // White and black have no hue to compare, so they are left out. The tolerance of 0.01 is 3.6
    // degrees of the circle, which leaves room for rounding to whole channel values.
    if (colour.toHsl().hslSaturationF() > 0 && colour.alpha() == 255)
        QVERIFY(std::abs(Hue(readable) - Hue(colour)) < 0.01f);
}

void ListsAndConsoleTest::namesAreDrawnInTheirColoursOnAnyPalette_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("darkPlaces");
    QTest::newRow("light, Quake 3") << false << false;
    QTest::newRow("dark, Quake 3") << true << false;
    QTest::newRow("light, DarkPlaces") << false << true;
    QTest::newRow("dark, DarkPlaces") << true << true;
}

void ListsAndConsoleTest::namesAreDrawnInTheirColoursOnAnyPalette() {
    QFETCH(bool, dark);
    QFETCH(bool, darkPlaces);
    // Declared ahead of the window, so the palette is in force when the window is built and goes
    // only after the window is gone.
    std::optional<ScopedPalette> palette;
    if (dark)
        palette.emplace(DarkPalette());
    ts::Config config = ts::demoConfig(ts::Game::Quake3);
    // A DarkPlaces server answers Quake 3's status with keys of its own, and its players write
    // ^xRGB, which ioquake3 reads as a black ^x and three letters.
    if (darkPlaces) {
        config.keys.push_back({"gameversion", "20000"});
        config.keys.push_back({"modname", "data"});
    }
    // The first name mixes a colour with white and black, one of which is unreadable on each
    // palette. The second has no codes and serves as the counter-check. The third reads
    // differently in the two dialects.
    config.players = {P("^1R^7ail^0G^7od", 21), P("Sarge", 14), P("^xF80Or^^ange", 3)};
    ts::TestServer server(config);
    WindowFixture window;
    OpenAndRefresh(window, server, ts::Game::Quake3);
    ReportView* players = window.List(IDC_PLAYERS);
    const QColor base = players->palette().color(QPalette::Base);
    // Makes sure the palette reached the list. Otherwise the dark rows could pass while testing a
    // light one.
    QCOMPARE(dark, base.lightness() < 128);

    // The rows keep the names as the server sent them, for a kick to name the player exactly.
    int railGod = RowOf(players, 0, "^1R^7ail^0G^7od");
    int orange = RowOf(players, 0, "^xF80Or^^ange");
    // Both rows must exist before going on, since -1 would make an invalid index in the calls
    // below.
    QVERIFY(railGod >= 0 && orange >= 0);

    // The name splits at each code into "R" in red, "ail" in white, "G" in black and "od" in
    // white: four runs, with the codes themselves gone.
    QList<fw::ColouredText> runs = Runs(players, railGod, 0);
    QCOMPARE(Joined(runs), QStringLiteral("RailGod"));
    QCOMPARE(runs.size(), 4);
    for (const fw::ColouredText& run : runs)
        QVERIFY2(fw::ContrastRatio(run.colour, base) >= 4.5, qPrintable(run.text));
    QVERIFY(std::abs(Hue(runs[0].colour)) < 0.01f);          // red stays red
    QCOMPARE(runs[1].colour.toHsl().hslSaturationF(), 0.0f); // white, and black, stay grey
    QCOMPARE(runs[2].colour.toHsl().hslSaturationF(), 0.0f);
    QVERIFY(DrawnIn(players, railGod, 0, runs[0].colour));
    // The same red must be missing from a name without codes, which shows that the match above
    // came from the coloured glyph and not from something each row has.
    QVERIFY(!DrawnIn(players, RowOf(players, 0, "Sarge"), 0, runs[0].colour));
    // A selected row reads on the selection's colour at least as well as the desktop's own
    // highlighted text does.
    QStyleOptionViewItem selected = OptionFor(players, players->model()->index(railGod, 0));
    selected.state |= QStyle::State_Selected;
    const QColor highlight = selected.palette.color(QPalette::Active, QPalette::Highlight);
    const QColor highlightedText =
        selected.palette.color(QPalette::Active, QPalette::HighlightedText);
    for (const fw::ColouredText& run :
         players->Delegate()->Runs(selected, players->model()->index(railGod, 0))) {
        // A run without a valid colour has none of its own and takes the palette's highlighted
        // text colour, so that is what gets measured. The limit is relative because a desktop's
        // own selection colours may not reach 4.5.
        const QColor drawn = run.colour.isValid() ? run.colour : highlightedText;
        QVERIFY2(fw::ContrastRatio(drawn, highlight) >=
                     fw::ContrastRatio(highlightedText, highlight),
                 qPrintable(run.text));
    }

    QList<fw::ColouredText> orangeRuns = Runs(players, orange, 0);
    if (darkPlaces) {
        // Here "^xF80" is one colour code and "^^" draws a single caret. The caret keeps the
        // colour in force, so the whole name stays one run.
        QCOMPARE(Joined(orangeRuns), QStringLiteral("Or^ange"));
        QCOMPARE(orangeRuns.size(), 1);
        // Each digit of F80 is doubled to FF, 88 and 00, which is (255, 136, 0). Only the hue is
        // compared, since the lightness may have been moved to suit the background.
        QVERIFY(std::abs(Hue(orangeRuns[0].colour) - Hue(QColor(255, 136, 0))) < 0.01f);
        QVERIFY(DrawnIn(players, orange, 0, orangeRuns[0].colour));
    } else {
        // Read as Quake 3, "^x" is a colour code, so "F80Or" stays as text. Of the two carets the
        // first is drawn, and the second forms a code with the "a", which leaves "nge".
        QCOMPARE(Joined(orangeRuns), QStringLiteral("F80Or^nge")); // "^a" is a colour here
    }

    // Values are drawn the same way.
    ReportView* keys = window.List(IDC_SERVER_INFOS);
    QCOMPARE(Joined(Runs(keys, RowOf(keys, 0, "sv_hostname"), 1)),
             QStringLiteral("Kestrun demo Arena"));
}

// Sorting by name reads the names as they are drawn: "^1Zed" goes with the Z's.
void ListsAndConsoleTest::namesSortByWhatTheyRead() {
    ts::Config config = ts::demoConfig(ts::Game::Quake3);
    // Sorted by their raw bytes, these would come out as Adam, Zed, Bob, because "^" follows the
    // capital letters and "^1" precedes "^4". Only a sort by the drawn names puts Bob before Zed.
    config.players = {P("^1Zed", 1), P("Adam", 2), P("^4Bob", 3)};
    ts::TestServer server(config);
    WindowFixture window;
    OpenAndRefresh(window, server, ts::Game::Quake3);
    window.dlg->OnColumnClickPlayers(0);
    QCOMPARE(ListColumn(window.List(IDC_PLAYERS), 0),
             (QList<QByteArray>{"Adam", "^4Bob", "^1Zed"}));
}

void ListsAndConsoleTest::cutCellsShowTheirWholeTextAsATooltip() {
    ts::Config config = ts::demoConfig(ts::Game::Quake3);
    // Replaces the demo's keys instead of adding to them, leaving one value too long for its
    // column and one that fits.
    config.keys = {{"sv_hostname", "^1A host name far too long for its column, however wide it is"},
                   {"timelimit", "15"}};
    ts::TestServer server(config);
    WindowFixture window;
    OpenAndRefresh(window, server, ts::Game::Quake3);
    ReportView* keys = window.List(IDC_SERVER_INFOS);
    // Sends the help event straight to the viewport, as Qt does once the mouse has rested there,
    // so no hover delay has to be waited for. An empty string means that no tooltip is up.
    auto tooltipAt = [keys](int row, int column) {
        QRect cell = keys->visualRect(keys->model()->index(row, column));
        QHelpEvent help(QEvent::ToolTip, cell.center(),
                        keys->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(keys->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // The cell that fits goes first. After the other one, its tooltip could still be on screen and
    // be taken for this cell's.
    QCOMPARE(tooltipAt(RowOf(keys, 0, "timelimit"), 1), QString());
    QCOMPARE(tooltipAt(RowOf(keys, 0, "sv_hostname"), 1),
             QStringLiteral("A host name far too long for its column, however wide it is"));
    // The tooltip belongs to the whole application, so it is taken down before the next test looks
    // for one.
    QToolTip::hideText();
}

void ListsAndConsoleTest::keyColumnFitsItsLongestKeyOnTheFirstFillOnly_data() {
    QTest::addColumn<int>("restoredWidth"); // 0: none came from the settings file
    QTest::newRow("first start") << 0;
    QTest::newRow("width from the settings file") << 60;
}

void ListsAndConsoleTest::keyColumnFitsItsLongestKeyOnTheFirstFillOnly() {
    QFETCH(int, restoredWidth);
    ts::Config config = ts::demoConfig(ts::Game::Quake3);
    config.keys.push_back({"bot_interbreedbots", "10"});
    config.keys.push_back({"bot_interbreedchar", ""});
    ts::TestServer server(config);
    WindowFixture window;
    // The width has to be in the settings before the window opens. The list holds the key column's
    // width, then the value column's.
    if (restoredWidth > 0)
        window.settings.window.serverInfosColumns = {restoredWidth, 200};
    OpenAndRefresh(window, server, ts::Game::Quake3);
    ReportView* keys = window.List(IDC_SERVER_INFOS);
    // A width that came from the settings wins over fitting, so the first fill must leave it
    // alone, and the rest of the test does not apply.
    if (restoredWidth > 0) {
        QCOMPARE(keys->columnWidth(0), restoredWidth);
        return;
    }
    const int longest = keys->fontMetrics().horizontalAdvance("bot_interbreedbots");
    // Strictly wider than the bare text, since a cell also needs some margin around it.
    QVERIFY(keys->columnWidth(0) > longest);
    const QModelIndex cell = keys->model()->index(RowOf(keys, 0, "bot_interbreedbots"), 0);
    QVERIFY(cell.isValid());
    QVERIFY(!keys->Delegate()->IsCut(OptionFor(keys, cell), cell));
    // Later refreshes leave the width the operator chose.
    keys->setColumnWidth(0, 50);
    // A width of 50 is narrower than the fitted one checked above, so a second fit would show up
    // as a changed number.
    window.Click(IDC_GET_STATS);
    QCoreApplication::processEvents();
    QCOMPARE(keys->columnWidth(0), 50);
}

void ListsAndConsoleTest::keyColumnWidensToConsoleVariablesNames_data() {
    QTest::addColumn<int>("restoredWidth"); // 0: none came from the settings file
    QTest::newRow("first start") << 0;
    QTest::newRow("narrow width from the settings file") << 60;
}

// Names of this length came nine times cut ("bot_ai_aimskill_order_...") while Value had room.
void ListsAndConsoleTest::keyColumnWidensToConsoleVariablesNames() {
    QFETCH(int, restoredWidth);
    ts::Config config = ts::demoConfig(ts::Game::Quake3);
    // Must equal the password in the entry that OpenAndRefresh writes, as the variables are asked
    // for over rcon.
    config.rconPassword = "secret";
    config.cvars = {{"bot_ai_aimskill_order_filter_qpos", "0", ""}, {"g_gametype", "0", "S"}};
    ts::TestServer server(config);
    WindowFixture window;
    if (restoredWidth > 0)
        window.settings.window.serverInfosColumns = {restoredWidth, 200};
    OpenAndRefresh(window, server, ts::Game::Quake3);
    ReportView* keys = window.List(IDC_SERVER_INFOS);
    // Widens the window so that the long name has room to fit within the share of the list allowed
    // at the end.
    keys->window()->resize(1000, 700);
    QCoreApplication::processEvents();
    if (restoredWidth > 0)
        QCOMPARE(keys->columnWidth(0), restoredWidth); // the saved width still loads
    window.Click(IDC_GET_CVARS);
    QCoreApplication::processEvents();
    const QModelIndex cell =
        keys->model()->index(RowOf(keys, 0, "bot_ai_aimskill_order_filter_qpos"), 0);
    QVERIFY(cell.isValid());
    QVERIFY(!keys->Delegate()->IsCut(OptionFor(keys, cell), cell));
    // The key column may take at most three fifths of the list, so that the values stay visible:
    // with a viewport 500 wide, no more than 300.
    QVERIFY(keys->columnWidth(0) <= keys->viewport()->width() * 3 / 5);
}

void ListsAndConsoleTest::playersHeaderShowsTheSortArrow() {
    ts::TestServer server(ts::demoConfig(ts::Game::Quake3));
    WindowFixture window;
    OpenAndRefresh(window, server, ts::Game::Quake3);
    QHeaderView* header = window.List(IDC_PLAYERS)->header();
    QVERIFY(header->isSortIndicatorShown());
    QCOMPARE(header->sortIndicatorSection(), 1); // points, highest first
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // The arrow never cuts its column's title.
    QVERIFY(header->sectionSize(1) >= header->sectionSizeHint(1));

    // The header is a scroll area, so the click goes to its viewport, in viewport coordinates, a
    // few pixels inside the name section.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    QCOMPARE(header->sortIndicatorSection(), 0);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // The rows go by name, A to Z.
    const auto* order = qobject_cast<QSortFilterProxyModel*>(window.List(IDC_PLAYERS)->model());
    QList<QByteArray> names;
    for (int row = 0; row < order->rowCount(); ++row)
        names << window.PlayerModel().At(order->mapToSource(order->index(row, 0)).row()).plainName;
    // A list of one name or none counts as sorted, and the check below would then prove nothing.
    QVERIFY(names.size() > 1);
    // Names are compared without regard to case, so "adam" and "Adam" may stand in either order.
    QVERIFY(std::ranges::is_sorted(names, [](const QByteArray& left, const QByteArray& right) {
        return fw::CompareNoCase(left, right) < 0;
    }));
}

void ListsAndConsoleTest::consoleDrawsCodesInColourAndCopiesWhatItShows() {
    ts::Config config = ts::demoConfig(ts::Game::Quake3);
    config.consoleReplies = {{"say hi", "^1Red ^7and plain\nnext line\n"}};
    ts::TestServer server(config);
    WindowFixture window;
    OpenAndRefresh(window, server, ts::Game::Quake3);
    window.SetText(IDC_RCON_COMMAND, "say hi");
    window.Click(IDC_SEND);

    Console* console = window.Console()->View();
    QVERIFY(console->isReadOnly());
    // The pane's text is what it shows: the codes are drawn, not written.
    QVERIFY(window.Text(IDC_CONSOLE).contains("Red and plain\r\nnext line\r\n"));
    // The document separates its lines with a bare "\n", while the text read through IDC_CONSOLE
    // above has "\r\n".
    const QString shown = console->toPlainText();
    QVERIFY(shown.contains("Red and plain\nnext line"));
    QVERIFY(!shown.contains('^'));

    const int at = static_cast<int>(shown.indexOf("Red"));
    QTextCursor cursor(console->document());
    // A cursor's format is that of the character before it, so one step past the start is needed
    // to read the "R" itself.
    cursor.setPosition(at + 1);
    const QColor red = cursor.charFormat().foreground().color();
    const QColor base = console->palette().color(QPalette::Base);
    QVERIFY(std::abs(Hue(red)) < 0.01f && red.toHsl().hslSaturationF() > 0.5f);
    QVERIFY(fw::ContrastRatio(red, base) >= 4.5);
    cursor.setPosition(static_cast<int>(shown.indexOf("next")) + 1);
    // The line after the coloured one must have no colour set at all, so that it follows the
    // palette and the colour does not run on past its line.
    QVERIFY(!cursor.charFormat().foreground().color().isValid() ||
            cursor.charFormat().foreground().style() == Qt::NoBrush); // its own colour

    console->selectAll();
    console->copy();
    QVERIFY(QApplication::clipboard()->text().contains("Red and plain\nnext line"));
}

// A DarkPlaces server queried as Quake 3 told itself by its status reply; its console output is
// read by its codes too, though the rcon reply in between has replaced that status in the handle.
void ListsAndConsoleTest::consoleReadsADarkPlacesServerByItsStatusWhateverItsType() {
    ts::Config config = ts::demoConfig(ts::Game::Quake3);
    // This added key is the only thing that sets the server apart from the demo's Quake 3 one,
    // while the entry still says Q3.
    config.keys.push_back({"gameversion", "20000"});
    config.consoleReplies = {{"say hi", "^xF80Orange and ^^caret\n"}};
    ts::TestServer server(config);
    WindowFixture window;
    OpenAndRefresh(window, server, ts::Game::Quake3);
    window.SetText(IDC_RCON_COMMAND, "say hi");
    window.Click(IDC_SEND);
    QVERIFY(window.boxes.shown.isEmpty());
    // As DarkPlaces reads it, "^xF80" vanishes and "^^" leaves one caret. Quake 3's reading would
    // give "F80Orange and ^aret", so the text alone tells which dialect was used.
    QVERIFY2(window.Console()->View()->toPlainText().contains("Orange and ^caret\n"),
             qPrintable(window.Console()->View()->toPlainText()));
}

void ListsAndConsoleTest::quakeWorldConsoleReadsAsTheGameDrawsIt() {
    ts::Config config = ts::demoConfig(ts::Game::QuakeWorld);
    // The expected text shows the mapping: 0x10 and 0x11 are the brackets, 0xe2 is "b" with the
    // high bit set, and 0x92 and 0x93 are the digits 0 and 1.
    config.consoleReplies = {{"say hi", "\x10"
                                        "ktx\x11 \xe2\xec\xef\xef\xe4\x92\x93\n"}};
    ts::TestServer server(config);
    WindowFixture window;
    OpenAndRefresh(window, server, ts::Game::QuakeWorld);
    window.SetText(IDC_RCON_COMMAND, "say hi");
    window.Click(IDC_SEND);
    QVERIFY(window.Console()->View()->toPlainText().contains("[ktx] blood01\n"));
    // The keys' values too, while the list keeps the bytes that an edit sends back.
    ReportView* keys = window.List(IDC_SERVER_INFOS);
    const KeyListModel& model = window.KeyModel();
    int pair = 0;
    // Looks the key up in the model and not in the shown list, because the model has the bytes as
    // they arrived and the list has the readable form.
    while (pair < model.Count() && model.At(pair).key != "hostname")
        ++pair;
    QVERIFY(pair < model.Count());
    // The literal is split after \x10 because a hex escape takes every hex digit that follows, and
    // the "d" and "e" of "demo" would be read as part of it.
    QCOMPARE(model.At(pair).value, QByteArray("Kestrun \x10"
                                              "demo\x11 QuakeWorld"));
    int hostname = RowOf(keys, 0, "hostname");
    QCOMPARE(ListColumn(keys, 1).value(hostname), QByteArray("Kestrun [demo] QuakeWorld"));
    QCOMPARE(Joined(Runs(keys, hostname, 1)), QStringLiteral("Kestrun [demo] QuakeWorld"));
}

void ListsAndConsoleTest::consoleClearsFromItsContextMenu() {
    WindowFixture window;
    window.Open();
    Console* console = window.Console()->View();
    console->Append("earlier output\r\n", fw::ColourDialect::None);
    QVERIFY(!console->IsEmpty());
    QStringList items;
    // Queued before the event is sent, because the context menu holds sendEvent until it closes.
    // The lambda runs inside that wait, notes the items, chooses Clear and closes the menu so that
    // the test can go on.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        for (QAction* action : menu->actions()) {
            items << action->text();
            if (action->text() == "Clear")
                action->trigger();
        }
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            console->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(console->viewport(), &event);
    QVERIFY(items.contains("Clear"));
    QVERIFY(items.join(' ').contains("Copy")); // the pane's own items stay
    QCOMPARE(window.Text(IDC_CONSOLE), QByteArray());
    QCOMPARE(console->toPlainText(), QString());
    QVERIFY(console->IsEmpty());
}

// "] command" ahead of each reply; a line with the server and the time ahead of the first reply of
// each server in a row, and again once the console was cleared.
void ListsAndConsoleTest::consoleEchoesEachCommandAndNamesEachServerOnce() {
    ts::Config first = ts::demoConfig(ts::Game::Quake3);
    first.consoleReplies = {{"say a", "a\n"}, {"say b", "b"}}; // b leaves its line open
    ts::TestServer one(first);
    ts::Config second = ts::demoConfig(ts::Game::Quake2);
    second.consoleReplies = {{"say c", "c\n"}};
    ts::TestServer two(second);
    WindowFixture window;
    window.Open();
    // Fills in all the fields before each command, so successive calls can switch servers in the
    // one window. The address field takes the port and the type along with the address.
    auto send = [&](const ts::TestServer& server, const QByteArray& type,
                    const QByteArray& command) {
        window.SetText(IDC_SERVER_ADDRESS,
                       "127.0.0.1:" + QByteArray::number(server.port()) + ":" + type);
        window.SetText(IDC_RCON_PASSWORD, "secret");
        window.SetText(IDC_RCON_COMMAND, command);
        window.Click(IDC_SEND);
    };
    // Captures the port and the game's name, which show whose replies follow. The time is checked
    // for its form only.
    const QRegularExpression separator(
        "^---- 127\\.0\\.0\\.1:(\\d+) \\((Quake 3: Arena|Quake 2)\\), \\d\\d:\\d\\d:\\d\\d ----$");

    send(one, "Q3", "say a");
    send(one, "Q3", "say b");
    send(two, "Q2", "say c");
    QStringList lines = window.Console()->View()->toPlainText().split('\n');
    // Five lines for the first server (separator, two echoes, two replies), three for the second,
    // and an empty one after the last line end. The "b" that came without a line end must still be
    // closed before the next separator, or the count would be 8.
    QCOMPARE(lines.size(), 9); // the last line ended
    QRegularExpressionMatch match = separator.match(lines[0]);
    QVERIFY2(match.hasMatch(), qPrintable(lines[0]));
    QCOMPARE(match.captured(1).toUShort(), one.port());
    QCOMPARE(lines.mid(1, 4), (QStringList{"] say a", "a", "] say b", "b"}));
    match = separator.match(lines[5]);
    QVERIFY2(match.hasMatch(), qPrintable(lines[5]));
    QCOMPARE(match.captured(2), QStringLiteral("Quake 2"));
    QCOMPARE(lines.mid(6), (QStringList{"] say c", "c", ""}));

    window.Console()->View()->Clear();
    // The same server as the last one before the clear. Its separator must come again, since the
    // one that named it is gone.
    send(two, "Q2", "say c");
    QVERIFY(window.boxes.shown.isEmpty());
    lines = window.Console()->View()->toPlainText().split('\n');
    QVERIFY(separator.match(lines[0]).hasMatch());
    QCOMPARE(lines.mid(1), (QStringList{"] say c", "c", ""}));
}

void ListsAndConsoleTest::statusLineTellsTheLastGoodRefresh() {
    ts::TestServer server(ts::demoConfig(ts::Game::Quake3));
    WindowFixture window;
    window.Open({"127.0.0.1:" + QByteArray::number(server.port()) + ":Q3:secret"});
    QCOMPARE(window.Text(IDC_LAST_REFRESH), QByteArray());
    // A second of slack, so that a click right at the turn of a second cannot fail the comparison
    // below.
    const QTime before = QTime::currentTime().addSecs(-1);
    window.Click(IDC_GET_STATS);
    const QByteArray shown = window.Text(IDC_LAST_REFRESH);
    QVERIFY2(shown.startsWith("Last refresh: "), shown.constData());
    // "Last refresh: " is 14 characters long, and what follows is the time.
    const QTime at = QTime::fromString(QString::fromLatin1(shown.mid(14)), "HH:mm:ss");
    // The line shows whole seconds, so the earlier time is cut to whole seconds too. Otherwise a
    // shown 12:00:05 would count as before 12:00:05.700.
    QVERIFY(at.isValid() && at >= QTime(before.hour(), before.minute(), before.second()));

    // A refresh that fails leaves the time of the last one that did not.
    server.setFaults(ts::silence());
    window.Click(IDC_GET_STATS);
    QCOMPARE(window.boxes.Texts(), QStringList{"Server did not respond."});
    QCOMPARE(window.Text(IDC_LAST_REFRESH), shown);
}

// Supplies main with an application object for the widgets. The moc file is included after it
// because the class is defined in this source file and not in a header.
QTEST_MAIN(ListsAndConsoleTest)
#include "ListsAndConsoleTest.moc"
