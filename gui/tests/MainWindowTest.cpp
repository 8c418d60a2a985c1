// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as the user first sees it: its controls in their rows, readable whatever the
// style, named for a screen reader and reached by Tab in reading order; how it closes, where Enter
// and Escape go, and that typing goes on while an exchange waits.
#include <optional>

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>

#include "DesktopLook.h"
#include "HelpDialog.h"
#include "WindowFixture.h"
#include "kestrun/testserver/TestServer.h"
#include "views/Console.h"
#include "views/FindBar.h"

namespace ts = kestrun::testserver;
using namespace std::chrono_literals;

namespace {

// The application's style sheet for as long as it lives.
class StyleSheet {
public:
    // A style sheet set on the application reaches every widget, those already open included. The
    // destructor puts back an empty sheet, not the one from before, so two of these must not live
    // at once. Copying is deleted because the copy's end would take the sheet away early.
    explicit StyleSheet(const QString& sheet) { qApp->setStyleSheet(sheet); }
    ~StyleSheet() { qApp->setStyleSheet(QString()); }
    StyleSheet(const StyleSheet&) = delete;
    StyleSheet& operator=(const StyleSheet&) = delete;
};

// Opens the window on a Quake 3 server that answers each request only after `delay`.
void OpenOnSlowServer(WindowFixture& window, ts::TestServer& server,
                      std::chrono::milliseconds delay) {
    // The fault is set before the window opens, so it already holds for the first request. The
    // entry names its type, Q3, so opening needs no detection, and the first exchange is the one
    // the test starts itself.
    ts::Faults slow;
    slow.delay = delay;
    server.setFaults(slow);
    window.Open({"127.0.0.1:" + QByteArray::number(server.port()) + ":Q3:secret"}, {}, 15, 2);
}

// Every control the user sees, labels included; not the panes and frames that hold them.
QList<QWidget*> VisibleControls(QWidget* window) {
    // findChildren searches the whole tree below the window, so controls deep inside splitters and
    // group boxes are found too.
    QList<QWidget*> controls;
    for (QWidget* child : window->findChildren<QWidget*>()) {
        // The casts match derived classes as well: push buttons, check boxes and radio buttons all
        // pass as QAbstractButton, the lists and the text panes as QAbstractScrollArea.
        const bool control =
            qobject_cast<QLabel*>(child) || qobject_cast<QAbstractButton*>(child) ||
            qobject_cast<QLineEdit*>(child) || qobject_cast<QComboBox*>(child) ||
            qobject_cast<QAbstractSpinBox*>(child) || qobject_cast<QAbstractScrollArea*>(child);
        // Parts of another control (a combo box's field, a spin box's field) go with it.
        QWidget* parent = child->parentWidget();
        // The parent test catches a combo box's line edit. The grandparent test catches a widget
        // placed in a scroll area's viewport, where the viewport is the parent and the scroll area
        // the one above it. Without these, a part would be reported as covering its own control.
        const bool part = qobject_cast<QComboBox*>(parent) ||
                          qobject_cast<QAbstractSpinBox*>(parent) ||
                          qobject_cast<QAbstractScrollArea*>(parent) ||
                          (parent && qobject_cast<QAbstractScrollArea*>(parent->parentWidget()));
        // isVisibleTo asks whether the child would show along with the window, so what sits in a
        // hidden parent, such as the find bar, is left out.
        if (control && !part && child->isVisibleTo(window))
            controls << child;
    }
    return controls;
}

// Serves the failure messages: labels and buttons go by their text, anything else by object name
// and class, in the form "name (QLineEdit)".
QString Name(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    return widget->objectName() + QStringLiteral(" (") +
           QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(')');
}

// Where a control stands in the window.
QRect Place(QWidget* window, QWidget* widget) {
    // Positions are mapped to the window's own coordinates, so controls from different panes can
    // be compared. The window must be an ancestor of the widget, as mapTo requires.
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// Whether two controls share a row: their vertical middles lie within each other.
bool SameRow(const QRect& a, const QRect& b) {
    // Both directions are tested, so a tall control does not share a row with a short one beside
    // its edge. With a from 10 to 30 and b from 14 to 60, a's middle 20 lies within b, but b's
    // middle 37 lies below a, so the answer is false.
    return a.top() <= b.center().y() && b.center().y() <= a.bottom() && b.top() <= a.center().y() &&
           a.center().y() <= b.bottom();
}

// The name as assistive software would be told it. A widget without an accessible interface gives
// an empty string, which fails the comparison with an expected name instead of crashing.
QString AccessibleName(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void firstStartShowsEveryControlInItsInitialState_data();
    void firstStartShowsEveryControlInItsInitialState();
    void controlsKeepTheirRowsAndGroups();
    void noTextIsCutOrCoveredWhateverTheStyle_data();
    void noTextIsCutOrCoveredWhateverTheStyle();
    void listsAndConsoleTakeTheRoomAndShareItBySplitters();
    void everyControlHasTheNameOfItsLabel_data();
    void everyControlHasTheNameOfItsLabel();
    void tabFollowsTheReadingOrder();
    void eachTabsAltKeysAreTheirOwn();
    void knownServerIsSpreadOverTheControlsWithoutADatagram();
    void quakeWorldEntryDisablesTheConsoleVariableControls();
    void unknownTypeIsDetectedBeforeTheWindowShows();
    void entryWithoutPortIsReportedBeforeTheWindowShows();
    void everyWayOutHandsTheHistoriesBack_data();
    void everyWayOutHandsTheHistoriesBack();
    void escapeClosesWhatIsOpenNeverTheWindow();
    void reportErrorShowsOneOkBoxThenReady();
    void errorBoxIsWideEnoughForItsTitle_data();
    void errorBoxIsWideEnoughForItsTitle();
    void enterPressesTheButtonOfTheFocusedField_data();
    void enterPressesTheButtonOfTheFocusedField();
    void typingGoesOnWhileAnExchangeWaits();
    void aButtonPressedFromTheKeyboardHasTheFocusAgainAfter();
    void f5RefreshesF1HelpsCtrlFFinds();
};

void MainWindowTest::firstStartShowsEveryControlInItsInitialState_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("checked");
    auto row = [](const char* name, const char* text, bool enabled, bool checked) {
        QTest::newRow(name) << QByteArray(name) << QByteArray(text) << enabled << checked;
    };
    row(IDC_SERVER_ADDRESS, "", true, false);
    row(IDC_PORT, "", true, false);
    row(IDC_TYPE_QW, "QuakeWorld", true, false);
    row(IDC_TYPE_Q2, "Quake 2", true, false);
    row(IDC_TYPE_Q3, "Quake 3: Arena", true, false);
    row(IDC_TYPE_AUTO, "\"Auto-detect\"", true, true);
    row(IDC_TYPE_DP, "DarkPlaces", true, false);
    row(IDC_GET_STATS, "Get Public Stats", true, false);
    row(IDC_SEND, "Send", true, false);
    row(IDC_SAY, "", true, false);
    row(IDC_STATUS, "Ready.", true, false);
    row(IDC_PLAYERS_LABEL, "Players Infos:", true, false);
    row(IDC_SERVER_INFOS_LABEL, "Server Infos:", true, false);
    row(IDC_RCON_STATUS, "rcon Status", true, false);
    row(IDC_GET_CVARS, "Get Console Variables", true, false);
    row(IDC_DEFAULT_PORT, "Default port on type select", true, true);
    row(IDC_ALWAYS_CVARS, "Always console vars", true, false);
    row(IDC_AUTO_UPDATE, "Auto-update every", true, false);
    row(IDC_AUTO_UPDATE_SECONDS, "15", false, false);
    row(IDC_RCON_PASSWORD, "", true, false);
    row(IDC_CONSOLE, "", true, false);
    row(IDC_KEY_FILTER, "", true, false);
}

void MainWindowTest::firstStartShowsEveryControlInItsInitialState() {
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, text);
    QFETCH(bool, enabled);
    QFETCH(bool, checked);
    WindowFixture window;
    window.Open();
    QCOMPARE(window.dlg->windowTitle(), QStringLiteral("Kestrun 1.02"));
    QCOMPARE(window.Text(name), text);
    QCOMPARE(window.Enabled(name), enabled);
    if (qobject_cast<QAbstractButton*>(window.Widget(name)))
        QCOMPARE(window.Checked(name), checked);
    QVERIFY(window.Find<QPushButton>(IDC_GET_STATS)->isDefault());
    QVERIFY(!window.Find<QPushButton>(IDC_SEND)->isDefault());
    QVERIFY(!window.Find<QWidget>("consoleFindBar")->isVisible());
    QVERIFY(window.boxes.shown.isEmpty());
}

// The rows of the window as they read: the server, its type (all five games side by side), the
// options; the keys beside the players; the remote console under them; the status line last.
void MainWindowTest::controlsKeepTheirRowsAndGroups() {
    WindowFixture window;
    window.Open();
    QWidget* w = window.dlg;
    auto at = [&](const char* name) { return Place(w, window.Widget(name)); };

    const QList<const char*> rows[] = {
        {IDC_SERVER_ADDRESS, IDC_PORT, IDC_GET_STATS},
        {IDC_TYPE_QW, IDC_TYPE_Q2, IDC_TYPE_Q3, IDC_TYPE_AUTO, IDC_TYPE_DP, IDC_DEFAULT_PORT},
        {IDC_ALWAYS_CVARS, IDC_AUTO_UPDATE, IDC_AUTO_UPDATE_SECONDS},
        {IDC_RCON_PASSWORD, IDC_GET_CVARS, IDC_RCON_STATUS},
        {IDC_RCON_COMMAND, IDC_SEND},
    };
    for (const QList<const char*>& row : rows) {
        for (qsizetype i = 1; i < row.size(); ++i) {
            QVERIFY2(SameRow(at(row[i - 1]), at(row[i])), row[i]);
            QVERIFY2(at(row[i - 1]).right() < at(row[i]).left(), row[i]); // left to right
        }
    }
    // Row under row.
    QVERIFY(at(IDC_SERVER_ADDRESS).bottom() < at(IDC_TYPE_QW).top());
    QVERIFY(at(IDC_TYPE_QW).bottom() < at(IDC_AUTO_UPDATE).top());
    QVERIFY(at(IDC_AUTO_UPDATE).bottom() < at(IDC_SERVER_INFOS).top());
    // The keys left of the players, with the hints under the players.
    QVERIFY(at(IDC_SERVER_INFOS).right() < at(IDC_PLAYERS).left());
    QVERIFY(at(IDC_PLAYERS).bottom() < at(IDC_USAGE_HINTS).top());
    QVERIFY(at(IDC_SERVER_INFOS_LABEL).bottom() <= at(IDC_SERVER_INFOS).top());
    QVERIFY(at(IDC_PLAYERS_LABEL).bottom() <= at(IDC_PLAYERS).top());
    // The console's controls inside its group, under the lists; the status line last.
    const QRect group = at(IDC_REMOTE_CONSOLE);
    QVERIFY(at(IDC_SERVER_INFOS).bottom() < group.top());
    QVERIFY(at(IDC_USAGE_HINTS).bottom() < group.top());
    for (const char* name : {IDC_RCON_PASSWORD, IDC_GET_CVARS, IDC_RCON_STATUS, IDC_CONSOLE,
                             IDC_RCON_COMMAND, IDC_SEND, IDC_SAY})
        QVERIFY2(group.contains(at(name)), name);
    QVERIFY(at(IDC_RCON_PASSWORD).bottom() < at(IDC_CONSOLE).top());
    QVERIFY(at(IDC_CONSOLE).bottom() < at(IDC_RCON_COMMAND).top());
    QVERIFY(at(IDC_RCON_COMMAND).bottom() < at(IDC_SAY).top());
    QVERIFY(group.bottom() < at(IDC_STATUS).top());
    QVERIFY(SameRow(at(IDC_STATUS), at(IDC_LAST_REFRESH)));
}

// An empty style keeps the platform's own, an empty sheet sets none. The last row applies its
// sheet to a window already on screen, which must then lay itself out again.
void MainWindowTest::noTextIsCutOrCoveredWhateverTheStyle_data() {
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("sheetAfterShow");
    QTest::newRow("platform's") << QString() << QString() << false << false;
    QTest::newRow("Windows") << "Windows" << QString() << false << false;
    QTest::newRow("Fusion, dark") << "Fusion" << QString() << true << false;
    QTest::newRow("dark, framed labels")
        << "Fusion"
        << "QLabel { border: 2px solid gray; padding: 6px; }" << true << false;
    QTest::newRow("large texts") << QString() << "QLabel, QAbstractButton { font-size: 12pt; }"
                                 << false << false;
    QTest::newRow("padded buttons, after the window shows")
        << QString() << "QPushButton { padding: 2px 24px; } QCheckBox { spacing: 16px; }" << false
        << true;
}

void MainWindowTest::noTextIsCutOrCoveredWhateverTheStyle() {
    QFETCH(QString, style);
    QFETCH(QString, sheet);
    QFETCH(bool, dark);
    QFETCH(bool, sheetAfterShow);
    // The style is remembered by name because setStyle deletes the style object it replaces; a
    // kept pointer would dangle.
    const QString platformStyle = QApplication::style()->name();
    if (!style.isEmpty())
        QApplication::setStyle(style);
    // Declared before the palette, the sheet and the window, the guard runs after they are gone.
    // It also runs when a QVERIFY fails, since that returns from the function, so later tests
    // don't inherit the style.
    auto restore = qScopeGuard([&] { QApplication::setStyle(platformStyle); });
    // The palette and the sheet are optionals because a row may need neither, yet what is set must
    // last until the window is destroyed. Locals die in reverse order, so the window goes first.
    std::optional<ScopedPalette> palette;
    if (dark)
        palette.emplace(DarkPalette());
    std::optional<StyleSheet> styled;
    if (!sheetAfterShow && !sheet.isEmpty())
        styled.emplace(sheet);
    WindowFixture window;
    window.Open();
    // Setting the sheet now changes size hints in a live window. Layouts answer through posted
    // events, so these have to be processed before anything is measured.
    if (sheetAfterShow) {
        styled.emplace(sheet);
        QCoreApplication::processEvents(); // the layouts take the new sizes
    }
    QWidget* w = window.dlg;
    w->resize(w->minimumSizeHint()); // the smallest the window can be
    QCoreApplication::processEvents();

    const QList<QWidget*> controls = VisibleControls(w);
    // Guards the loop below: with few or no controls found, it would pass without having checked
    // much.
    QVERIFY(controls.size() > 25);
    for (QWidget* widget : controls) {
        const QRect place = Place(w, widget);
        // No control may stick out of the window, not even at its smallest size.
        QVERIFY2(w->rect().contains(place), qPrintable(Name(widget)));
        if (qobject_cast<QPushButton*>(widget) || qobject_cast<QCheckBox*>(widget) ||
            qobject_cast<QRadioButton*>(widget)) {
            // A button narrower or lower than its minimum size hint cuts its text. Push buttons,
            // check boxes and radio buttons are held to that; the other controls are checked for
            // place and overlap alone.
            QVERIFY2(place.width() >= widget->minimumSizeHint().width(), qPrintable(Name(widget)));
            QVERIFY2(place.height() >= widget->minimumSizeHint().height(),
                     qPrintable(Name(widget)));
        }
        for (QWidget* other : controls) {
            // A control inside another necessarily overlaps it, so such pairs are skipped along
            // with the control itself.
            if (other != widget && !widget->isAncestorOf(other) && !other->isAncestorOf(widget)) {
                QVERIFY2(!place.intersects(Place(w, other)),
                         qPrintable(Name(widget) + " and " + Name(other)));
            }
        }
    }
    // The hints stay in the players' pane, clear of the console under it.
    QVERIFY(Place(w, window.Widget(IDC_USAGE_HINTS)).bottom() <
            Place(w, window.Widget(IDC_REMOTE_CONSOLE)).top());
}

void MainWindowTest::listsAndConsoleTakeTheRoomAndShareItBySplitters() {
    WindowFixture window;
    window.Open();
    QWidget* w = window.dlg;
    // A window of its own that the desktop may maximize.
    QVERIFY(w->isWindow());
    // The mask leaves just the bits for the window's type. A QDialog is of type Qt::Dialog by
    // default, so this fails if the window is built without asking for Qt::Window.
    QCOMPARE(w->windowFlags() & Qt::WindowType_Mask, Qt::Window);
    QVERIFY(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    // QWIDGETSIZE_MAX is Qt's value for no limit; a fixed or capped size would show up here.
    QCOMPARE(w->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

    auto size = [&](const char* name) { return window.Widget(name)->size(); };
    // Sizes before the window grows, to measure the gain of each control against.
    const QSize keys = size(IDC_SERVER_INFOS), players = size(IDC_PLAYERS),
                console = size(IDC_CONSOLE), address = size(IDC_SERVER_ADDRESS),
                getStats = size(IDC_GET_STATS), send = size(IDC_SEND);
    w->resize(w->size() + QSize(200, 120));
    QCoreApplication::processEvents();
    // The two lists share the extra width, and the lists and the console share the extra height,
    // so for those only growth can be asked. The console and the address field have no such
    // partner and must gain the full 200 pixels.
    QVERIFY(size(IDC_SERVER_INFOS).width() > keys.width());
    QVERIFY(size(IDC_PLAYERS).width() > players.width());
    QVERIFY(size(IDC_SERVER_INFOS).height() > keys.height());
    QVERIFY(size(IDC_CONSOLE).height() > console.height());
    QCOMPARE(size(IDC_CONSOLE).width(), console.width() + 200);
    QCOMPARE(size(IDC_SERVER_ADDRESS).width(), address.width() + 200);
    QCOMPARE(size(IDC_GET_STATS), getStats); // buttons keep their size
    QCOMPARE(size(IDC_SEND), send);

    // The user moves the room between the lists, and between them and the console.
    auto* lists = window.Find<QSplitter>(IDC_LISTS_SPLITTER);
    auto* consoleSplitter = window.Find<QSplitter>(IDC_CONSOLE_SPLITTER);
    QVERIFY(lists && consoleSplitter);
    const QList<int> across = lists->sizes();
    const int keysWidth = size(IDC_SERVER_INFOS).width();
    // What one pane gains the other loses, so the total stays the same and the splitter has no
    // need to rescale the numbers. The list must then widen by exactly 100, which shows that it
    // fills its pane.
    lists->setSizes({across[0] + 100, across[1] - 100});
    QCOMPARE(size(IDC_SERVER_INFOS).width(), keysWidth + 100);
    const int consoleHeight = size(IDC_CONSOLE).height();
    const QList<int> down = consoleSplitter->sizes();
    // The upper part gives up 60 pixels and the console takes all of them; the fields and buttons
    // around it keep their heights.
    consoleSplitter->setSizes({down[0] - 60, down[1] + 60});
    QCOMPARE(size(IDC_CONSOLE).height(), consoleHeight + 60);
}

void MainWindowTest::everyControlHasTheNameOfItsLabel_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("accessible");
    auto row = [](const char* name, const char* accessible) {
        QTest::newRow(name) << QByteArray(name) << QString::fromLatin1(accessible);
    };
    row(IDC_SERVER_ADDRESS, "Server address");
    row(IDC_PORT, "Port");
    row(IDC_GET_STATS, "Get Public Stats");
    row(IDC_TYPE_QW, "QuakeWorld");
    row(IDC_TYPE_AUTO, "Auto-detect");
    row(IDC_TYPE_DP, "DarkPlaces");
    row(IDC_DEFAULT_PORT, "Default port on type select");
    row(IDC_ALWAYS_CVARS, "Always console vars");
    row(IDC_AUTO_UPDATE, "Auto-update every");
    row(IDC_AUTO_UPDATE_SECONDS, "Auto-update every");
    row(IDC_KEY_FILTER, "Filter keys");
    row(IDC_SERVER_INFOS, "Server Infos");
    row(IDC_PLAYERS, "Players Infos");
    row(IDC_RCON_PASSWORD, "rcon password");
    row(IDC_GET_CVARS, "Get Console Variables");
    row(IDC_RCON_STATUS, "rcon Status");
    row(IDC_CONSOLE, "Console output");
    row(IDC_RCON_COMMAND, "Console command");
    row(IDC_SEND, "Send");
    row(IDC_SAY, "Say");
    // Not the status line: it is read by what it shows (StatusViewTest).
    row(IDC_WATCH_SERVER, "Watch this server");
    row(IDC_SERVERS_PANEL, "Servers");
    row(IDC_SERVERS_FILTER, "Filter servers");
    // The group list is not here: on Linux Qt names a drop-down list by its value ("All groups"),
    // and a screen reader reaches its label ("Group:") through the buddy relation.
    row(IDC_SERVERS_INTERVAL, "Ask every");
    row(IDC_SERVERS_LIST, "Watched servers");
    row(IDC_SERVERS_REMOVE, "Remove");
    row(IDC_SERVERS_RENAME, "Rename...");
    row(IDC_SERVERS_IMPORT_FILE, "Import File...");
    row(IDC_ALERT_DOWN, "Notify when a server goes down");
    row(IDC_ALERT_EMPTY, "Notify when a server becomes empty");
}

void MainWindowTest::everyControlHasTheNameOfItsLabel() {
    QFETCH(QByteArray, name);
    QFETCH(QString, accessible);
    WindowFixture window;
    window.Open();
    QWidget* control = window.Widget(name);
    // Read through the accessibility interface, so it counts what a screen reader gets, wherever
    // the name was set.
    QCOMPARE(AccessibleName(control), accessible);
    // A label names its field for the keyboard too: its buddy is the field.
    for (QLabel* label : window.dlg->findChildren<QLabel*>()) {
        // Labels that belong to other fields, or to none, are passed over. The mnemonic's & and
        // the colon are taken from a copy of the text, so "Server Infos:" is compared as "Server
        // Infos" and the label on screen is untouched.
        if (label->buddy() == control)
            QCOMPARE(label->text().remove(QLatin1Char('&')).remove(QLatin1Char(':')).trimmed(),
                     accessible);
    }
}

// An Alt key that two controls of a tab (or a control and a menu) share only moves the focus
// between them: "&Say..." shared the Server menu's Alt+S, "Import &History" the Help menu's Alt+H.
void MainWindowTest::eachTabsAltKeysAreTheirOwn() {
    WindowFixture window;
    window.Open();
    auto* tabs = window.Find<QTabWidget>(IDC_MAIN_TABS);
    auto letterOf = [](const QString& text) -> QChar {
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != QLatin1Char('&'))
                continue;
            if (text[i + 1] != QLatin1Char('&'))
                return text[i + 1].toLower();
            ++i;
        }
        return {};
    };
    QStringList shared;
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        QMap<QChar, QStringList> users;
        for (QAction* menu : window.dlg->findChild<QMenuBar*>()->actions())
            if (QChar letter = letterOf(menu->text()); !letter.isNull())
                users[letter] << menu->text();
        for (QWidget* control : window.dlg->findChildren<QWidget*>()) {
            if (!control->isVisible())
                continue;
            QString text;
            if (auto* button = qobject_cast<QAbstractButton*>(control))
                text = button->text();
            else if (auto* label = qobject_cast<QLabel*>(control); label && label->buddy())
                text = label->text();
            if (QChar letter = letterOf(text); !letter.isNull())
                users[letter] << text;
        }
        for (auto used = users.cbegin(); used != users.cend(); ++used)
            if (used.value().size() > 1)
                shared << tabs->tabText(tab) + QStringLiteral(": Alt+") + used.key() +
                              QStringLiteral(" for ") + used.value().join(QStringLiteral(", "));
    }
    QVERIFY2(shared.isEmpty(), qPrintable(shared.join(QStringLiteral("; "))));
}

// Tab goes as the window reads: the server row, the type buttons (at the checked one; the arrow
// keys move among them, as in any group of radio buttons), the options, the lists, then the
// console's password, buttons, output, command, Send and the say field; a disabled field is passed
// over. Shift+Tab goes back the same way.
void MainWindowTest::tabFollowsTheReadingOrder() {
    WindowFixture window;
    window.Open();
    QCOMPARE(QApplication::focusWidget(), window.Widget(IDC_SERVER_ADDRESS));
    const QList<QByteArray> stops = {
        IDC_SERVER_ADDRESS, IDC_PORT,         IDC_GET_STATS,     IDC_TYPE_AUTO,  IDC_DEFAULT_PORT,
        IDC_ALWAYS_CVARS,   IDC_AUTO_UPDATE,  IDC_WATCH_SERVER,  IDC_KEY_FILTER, IDC_SERVER_INFOS,
        IDC_PLAYER_DETAILS, IDC_PLAYERS,      IDC_RCON_PASSWORD, IDC_GET_CVARS,  IDC_RCON_STATUS,
        IDC_CONSOLE,        IDC_RCON_COMMAND, IDC_SEND,          IDC_SAY};
    auto focused = [&]() -> QByteArray {
        for (const QByteArray& name : stops) {
            QWidget* control = window.Widget(name);
            if (QApplication::focusWidget() == control ||
                control->isAncestorOf(QApplication::focusWidget()))
                return name;
        }
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toLatin1()
                                           : QByteArray("nothing");
    };
    QList<QByteArray> forward{focused()};
    for (qsizetype i = 1; i < stops.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        forward << focused();
    }
    QCOMPARE(forward, stops);

    QList<QByteArray> backward{focused()};
    for (qsizetype i = 1; i < stops.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        backward << focused();
    }
    QCOMPARE(backward, QList<QByteArray>(stops.rbegin(), stops.rend()));

    // Within the type buttons, the arrow keys choose a type as a click does.
    window.Widget(IDC_TYPE_AUTO)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QVERIFY(window.Checked(IDC_TYPE_DP));
    QCOMPARE(window.Text(IDC_PORT), QByteArray("26000"));
}

void MainWindowTest::knownServerIsSpreadOverTheControlsWithoutADatagram() {
    ts::TestServer server(ts::demoConfig(ts::Game::Quake3));
    QByteArray port = QByteArray::number(server.port());
    WindowFixture window;
    window.Open({"127.0.0.1:" + port + ":Q3:secret", "10.0.0.1:27500:QW:other"});
    QCOMPARE(window.Text(IDC_SERVER_ADDRESS), QByteArray("127.0.0.1"));
    QCOMPARE(window.Text(IDC_PORT), port);
    QCOMPARE(window.Text(IDC_RCON_PASSWORD), QByteArray("secret"));
    QVERIFY(window.Checked(IDC_TYPE_Q3));
    QVERIFY(!window.Checked(IDC_TYPE_AUTO));
    QVERIFY(window.boxes.shown.isEmpty());
    QVERIFY(!server.waitForRequests(1, 200ms));
    // The list shows the entries without their passwords, and keeps them whole.
    QCOMPARE(window.Find<QComboBox>(IDC_SERVER_ADDRESS)->itemText(1),
             QStringLiteral("10.0.0.1:27500:QW"));
    QCOMPARE(window.AddressItems()[1], QByteArray("10.0.0.1:27500:QW:other"));
}

void MainWindowTest::quakeWorldEntryDisablesTheConsoleVariableControls() {
    WindowFixture window;
    window.Open({"127.0.0.1:27500:QW:pw"});
    QVERIFY(window.Checked(IDC_TYPE_QW));
    QVERIFY(!window.Enabled(IDC_GET_CVARS));
    QVERIFY(!window.Enabled(IDC_ALWAYS_CVARS));
    // The menu has an action of its own beside the button, and it has to be disabled as well, or
    // the command could still be reached there.
    QVERIFY(!window.dlg->findChild<QAction*>(QLatin1String(ID_GET_CVARS))->isEnabled());
}

void MainWindowTest::unknownTypeIsDetectedBeforeTheWindowShows() {
    ts::TestServer server(ts::demoConfig(ts::Game::Quake3));
    server.setFaults(ts::silence());
    WindowFixture window;
    window.Open({"127.0.0.1:" + QByteArray::number(server.port()) + ":??:pw"});
    // Both probes go out together, twice in the one one-second wait.
    QCOMPARE(server.requests(),
             (std::vector<std::string>{std::string("\xff\xff\xff\xffgetstatus\0", 14),
                                       std::string("\xff\xff\xff\xffstatus\0", 11),
                                       std::string("\xff\xff\xff\xffgetstatus\0", 14),
                                       std::string("\xff\xff\xff\xffstatus\0", 11)}));
    QCOMPARE(window.boxes.Texts(), QStringList{"Unable to auto-detect server type."});
    QVERIFY(!window.boxes.shown[0].mainWindowVisible);
    QVERIFY(window.Checked(IDC_TYPE_AUTO));
    QCOMPARE(window.Text(IDC_STATUS), QByteArray("Ready."));
    QCOMPARE(window.Session().Server().get_type(), 0);
}

void MainWindowTest::entryWithoutPortIsReportedBeforeTheWindowShows() {
    WindowFixture window;
    // An entry with nothing but an address is still put into the address field, so the user has
    // just the port to add.
    window.Open({"127.0.0.1"});
    QCOMPARE(window.boxes.Texts(), QStringList{"No server port!"});
    QVERIFY(!window.boxes.shown[0].mainWindowVisible);
    QCOMPARE(window.Text(IDC_SERVER_ADDRESS), QByteArray("127.0.0.1"));
    QCOMPARE(window.Text(IDC_PORT), QByteArray());
}

// The number picks the branch in the test; the row's name says what it stands for.
void MainWindowTest::everyWayOutHandsTheHistoriesBack_data() {
    QTest::addColumn<int>("way");
    QTest::newRow("close box") << 0;
    QTest::newRow("Ctrl+Q") << 1;
    QTest::newRow("end of the desktop session") << 2; // the session manager's quit
}

void MainWindowTest::everyWayOutHandsTheHistoriesBack() {
    QFETCH(int, way);
    const QList<QByteArray> servers = {"a:1:Q3:x", "b:2:Q2:", "c:3:QW:y", "d:4:Q3:", "e:5:Q3:",
                                       "f:6:Q3:",  "g:7:Q3:", "h:8:Q3:",  "i:9:Q3:", "j:10:Q3:"};
    WindowFixture window;
    window.Open(servers, {"status"}, 15);
    // Remember a new server, change the interval, put a command into the history.
    window.SetText(IDC_SERVER_ADDRESS, "10.0.0.99");
    window.SetText(IDC_PORT, "27960");
    window.SetText(IDC_RCON_PASSWORD, "pw");
    window.Check(IDC_TYPE_Q3, true);
    QVERIFY(Await(window.dlg->SetupServer()));
    window.dlg->RememberServer();
    window.SetText(IDC_AUTO_UPDATE_SECONDS, "30");
    window.Console()->Remember("map q3dm6");

    if (way == 0) {
        window.dlg->close();
    } else if (way == 1) {
        QTest::keyClick(window.Widget(IDC_PORT), Qt::Key_Q, Qt::ControlModifier);
    } else {
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    }
    QVERIFY(!window.dlg->isVisible());
    QCOMPARE(window.app.GetSettings().histories.servers[0], QByteArray("10.0.0.99:27960:Q3:pw"));
    QCOMPARE(window.app.GetSettings().histories.servers[9], QByteArray("i:9:Q3:")); // j fell out
    QCOMPARE(window.app.GetSettings().histories.commands[0], QByteArray("map q3dm6"));
    QCOMPARE(window.app.GetSettings().histories.commands[1], QByteArray("status"));
    QCOMPARE(window.app.GetSettings().histories.autoUpdateTime, 30);
}

// Escape closes the list, the menu, the dialog or the find bar it was pressed in, one at a time,
// and never the window: an operator who presses it once too often loses nothing.
void MainWindowTest::escapeClosesWhatIsOpenNeverTheWindow() {
    WindowFixture window;
    window.Open({"10.0.0.1:27960:Q3:pw", "10.0.0.2:27960:Q3:pw"});
    QSignalSpy finished(window.dlg, &QDialog::finished);
    for (const char* name : {IDC_SERVER_ADDRESS, IDC_PORT, IDC_RCON_PASSWORD, IDC_RCON_COMMAND,
                             IDC_CONSOLE, IDC_SERVER_INFOS, IDC_GET_STATS, IDC_TYPE_AUTO}) {
        window.Widget(name)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY2(window.dlg->isVisible(), name);
    }
    QTest::keyClick(window.dlg, Qt::Key_Escape);
    QVERIFY(window.dlg->isVisible());

    // The history's list closes, the window stays.
    window.Find<QComboBox>(IDC_SERVER_ADDRESS)->showPopup();
    QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
    QVERIFY(window.dlg->isVisible());

    // The find bar hides, the window stays.
    QTest::keyClick(window.Widget(IDC_CONSOLE), Qt::Key_F, Qt::ControlModifier);
    auto* findBar = window.Find<FindBar>("consoleFindBar");
    QVERIFY(findBar->isVisible());
    QTest::keyClick(findBar->Field(), Qt::Key_Escape);
    QVERIFY(!findBar->isVisible());
    QVERIFY(window.dlg->isVisible());
    QCOMPARE(finished.size(), 0);
}

void MainWindowTest::reportErrorShowsOneOkBoxThenReady() {
    WindowFixture window;
    window.Open();
    // Puts a busy text there first; otherwise "Ready." at the end would prove nothing.
    window.Find<QLabel>(IDC_STATUS)->setText(QStringLiteral("Sending rcon command..."));
    window.dlg->ReportError("Server did not respond.");
    QCOMPARE(window.boxes.shown.size(), 1);
    const MessageBoxRecorder::Shown& box = window.boxes.shown[0];
    QCOMPARE(box.caption, QStringLiteral("Kestrun: Error"));
    QCOMPARE(box.text, QStringLiteral("Server did not respond."));
    QCOMPARE(box.buttons, QStringList{"OK"});
    QVERIFY(!box.hasIcon);
    QCOMPARE(window.Text(IDC_STATUS), QByteArray("Ready."));
}

void MainWindowTest::errorBoxIsWideEnoughForItsTitle_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("short") << QByteArray("No server address!");
    QTest::newRow("described") << QByteArray("Server did not respond.");
    QTest::newRow("long") << QByteArray("Unable to auto-detect server type.");
}

// The desktop draws the box's title in its title bar, beside an icon and up to three buttons, often
// in bold: a box as narrow as a short message cuts its title to "Kestr… Error".
void MainWindowTest::errorBoxIsWideEnoughForItsTitle() {
    QFETCH(QByteArray, message);
    WindowFixture window;
    window.Open();
    window.dlg->ReportError(message);
    QCOMPARE(window.boxes.shown.size(), 1);
    const MessageBoxRecorder::Shown& box = window.boxes.shown[0];
    QFont bold = box.font;
    bold.setBold(true);
    const QFontMetrics title(bold);
    const int iconAndButtons = 4 * 2 * title.height();
    QVERIFY2(box.width >= title.horizontalAdvance(box.caption) + iconAndButtons,
             qPrintable(QStringLiteral("%1 px").arg(box.width)));
}

void MainWindowTest::enterPressesTheButtonOfTheFocusedField_data() {
    QTest::addColumn<QList<QByteArray>>("focusPath"); // fields focused in turn; Enter in the last
    QTest::addColumn<QByteArray>("pressed");          // empty: none
    QTest::newRow("address") << QList<QByteArray>{IDC_SERVER_ADDRESS} << QByteArray(IDC_GET_STATS);
    QTest::newRow("port") << QList<QByteArray>{IDC_PORT} << QByteArray(IDC_GET_STATS);
    QTest::newRow("command") << QList<QByteArray>{IDC_RCON_COMMAND} << QByteArray(IDC_SEND);
    QTest::newRow("console") << QList<QByteArray>{IDC_RCON_COMMAND, IDC_CONSOLE} << QByteArray();
    // The say field's Enter says and presses no button: the command beside it never goes too.
    QTest::newRow("say") << QList<QByteArray>{IDC_SAY} << QByteArray();
    QTest::newRow("say after command")
        << QList<QByteArray>{IDC_RCON_COMMAND, IDC_SAY} << QByteArray();
    QTest::newRow("say after address")
        << QList<QByteArray>{IDC_SERVER_ADDRESS, IDC_SAY} << QByteArray();
    QTest::newRow("filter") << QList<QByteArray>{IDC_KEY_FILTER} << QByteArray(IDC_GET_STATS);
    // Only the command field sends: a field entered after it refreshes, so that a command sent
    // there never goes again (nor to the server a changed port names).
    QTest::newRow("port after command")
        << QList<QByteArray>{IDC_RCON_COMMAND, IDC_PORT} << QByteArray(IDC_GET_STATS);
    QTest::newRow("address after command")
        << QList<QByteArray>{IDC_RCON_COMMAND, IDC_SERVER_ADDRESS} << QByteArray(IDC_GET_STATS);
    QTest::newRow("password after command")
        << QList<QByteArray>{IDC_RCON_COMMAND, IDC_RCON_PASSWORD} << QByteArray(IDC_GET_STATS);
    QTest::newRow("filter after command")
        << QList<QByteArray>{IDC_RCON_COMMAND, IDC_KEY_FILTER} << QByteArray(IDC_GET_STATS);
    QTest::newRow("password after address")
        << QList<QByteArray>{IDC_RCON_COMMAND, IDC_SERVER_ADDRESS, IDC_RCON_PASSWORD}
        << QByteArray(IDC_GET_STATS);
}

void MainWindowTest::enterPressesTheButtonOfTheFocusedField() {
    QFETCH(QList<QByteArray>, focusPath);
    QFETCH(QByteArray, pressed);
    WindowFixture window;
    window.Open();
    // Counting clicked signals catches a press whichever way it came about, and a greyed button
    // emits none.
    QSignalSpy getStats(window.Find<QPushButton>(IDC_GET_STATS), &QPushButton::clicked);
    QSignalSpy send(window.Find<QPushButton>(IDC_SEND), &QPushButton::clicked);
    QWidget* field = nullptr;
    for (const QByteArray& name : focusPath) {
        field = window.Widget(name);
        // The fields take the focus one after another, as they would under the user's hands, so
        // the window can follow which button belongs to Enter.
        field->setFocus(Qt::TabFocusReason);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Both counts are compared, so a press of the wrong button fails as surely as a missing one.
    QCOMPARE(getStats.size(), pressed == IDC_GET_STATS ? 1 : 0);
    QCOMPARE(send.size(), pressed == IDC_SEND ? 1 : 0);
    window.WaitIdle();
    QVERIFY(window.dlg->isVisible()); // Enter never ends the window
    // No button was pressed in this row, so any text in the console would have come from the Enter
    // key itself.
    if (field == window.Widget(IDC_CONSOLE))
        QCOMPARE(window.Text(IDC_CONSOLE), QByteArray());
}

// While a refresh waits for a slow server, what would start another exchange is greyed and F5 and
// the menu do nothing; a console command given meanwhile waits its turn and goes after it;
// everything typed meanwhile stays where it was typed.
void MainWindowTest::typingGoesOnWhileAnExchangeWaits() {
    ts::TestServer server(ts::demoConfig(ts::Game::Quake3));
    WindowFixture window;
    OpenOnSlowServer(window, server, 700ms);
    window.SetText(IDC_RCON_COMMAND, "timelimit");

    window.Find<QPushButton>(IDC_GET_STATS)->click();
    QVERIFY(window.Busy());
    for (const char* name : {IDC_GET_STATS, IDC_GET_CVARS})
        QVERIFY2(!window.Enabled(name), name);
    for (const char* name :
         {IDC_SERVER_ADDRESS, IDC_PORT, IDC_RCON_COMMAND, IDC_RCON_PASSWORD, IDC_KEY_FILTER,
          IDC_CONSOLE, IDC_SERVER_INFOS, IDC_PLAYERS, IDC_SEND, IDC_RCON_STATUS})
        QVERIFY2(window.Enabled(name), name);

    window.Type(IDC_RCON_COMMAND, "echo hello");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // waits for the refresh
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    window.dlg->findChild<QAction*>(QLatin1String(ID_GET_STATS))->trigger();
    window.Type(IDC_KEY_FILTER, "map");
    QVERIFY(window.Busy()); // all of it while the reply is still on its way

    window.WaitIdle();
    QCOMPARE(window.Text(IDC_RCON_COMMAND), QByteArray("echo hello"));
    QCOMPARE(window.Text(IDC_KEY_FILTER), QByteArray("map"));
    // The refresh, then the command and the refresh behind it; no refresh of F5's or the menu's.
    QCOMPARE(server.requests().size(), std::size_t(3));
    QCOMPARE(server.requests()[1], std::string("\xff\xff\xff\xffrcon secret echo hello\0", 27));
    QVERIFY(window.boxes.shown.isEmpty());
    QCOMPARE(window.Text(IDC_STATUS), QByteArray("Ready."));
    for (const char* name : {IDC_GET_STATS, IDC_SEND, IDC_RCON_STATUS, IDC_GET_CVARS})
        QVERIFY2(window.Enabled(name), name);
    QCOMPARE(window.Column(IDC_SERVER_INFOS, 0), QList<QByteArray>{"mapname"}); // filtered
    QCOMPARE(window.Text(IDC_SERVER_INFOS_LABEL),
             QByteArray("Server Infos (1 of ") + QByteArray::number(window.KeyModel().Count()) +
                 "):");
}

// A greyed button loses the focus while its exchange runs; pressed with Space, it has it again
// afterwards, so that the keyboard goes on from where it was. Unless the user moved on meanwhile.
void MainWindowTest::aButtonPressedFromTheKeyboardHasTheFocusAgainAfter() {
    ts::TestServer server(ts::demoConfig(ts::Game::Quake3));
    WindowFixture window;
    OpenOnSlowServer(window, server, 300ms);
    for (bool moveOn : {false, true}) {
        QWidget* getStats = window.Widget(IDC_GET_STATS);
        getStats->setFocus(Qt::TabFocusReason);
        QTest::keyClick(getStats, Qt::Key_Space);
        QVERIFY(window.Busy());
        QVERIFY(!getStats->hasFocus());
        if (moveOn)
            window.Widget(IDC_RCON_COMMAND)->setFocus(Qt::MouseFocusReason);
        window.WaitIdle();
        QCOMPARE(QApplication::focusWidget() == getStats, !moveOn);
    }
    QVERIFY(window.boxes.shown.isEmpty());
}

// From whichever field has the focus.
void MainWindowTest::f5RefreshesF1HelpsCtrlFFinds() {
    ts::TestServer server(ts::demoConfig(ts::Game::Quake3));
    WindowFixture window;
    window.Open({"127.0.0.1:" + QByteArray::number(server.port()) + ":Q3:secret"});
    window.Widget(IDC_RCON_PASSWORD)->setFocus();

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    QTRY_COMPARE(window.Rows(IDC_PLAYERS), 4);
    QVERIFY(window.Text(IDC_PLAYERS_LABEL).startsWith("Players (4/12)"));

    QVERIFY(!window.dlg->findChild<HelpDialog*>());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    HelpDialog* help = window.dlg->findChild<HelpDialog*>();
    QVERIFY(help && help->isVisible());
    // The page for users: each tab, the keys, where settings and passwords live; nothing of how
    // the README's pictures are made, nor of building or testing.
    const QString text = help->Browser()->toPlainText();
    for (const char* part : {"The Server tab", "The Servers tab", "Keys", "F5", "Ctrl+D",
                             "Where settings and passwords live", ".config/kestrun/Kestrun.ini"})
        QVERIFY2(text.contains(QLatin1String(part)), part);
    for (const char* absent : {"screenshot", "Xvfb", "scripts/", "kestrun-query --help"})
        QVERIFY2(!text.contains(QLatin1String(absent), Qt::CaseInsensitive), absent);
    // F1 again brings the same window back rather than another one.
    help->close();
    QTest::keyClick(window.dlg, Qt::Key_F1);
    QCOMPARE(window.dlg->findChild<HelpDialog*>(), help);
    QVERIFY(help->isVisible());
    help->close();

    // Ctrl+F finds text in the console; Enter in the find field finds the next place and sends
    // nothing.
    window.Console()->View()->Append("first line\r\nmatch one\r\nother\r\nmatch two\r\n",
                                     fw::ColourDialect::None);
    window.Widget(IDC_RCON_PASSWORD)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    auto* findBar = window.Find<FindBar>("consoleFindBar");
    QVERIFY(findBar->isVisible());
    QCOMPARE(QApplication::focusWidget(), findBar->Field());
    QTest::keyClicks(findBar->Field(), QStringLiteral("MATCH"));
    QTextCursor found = window.Console()->View()->textCursor();
    QCOMPARE(found.selectedText(), QStringLiteral("match"));
    const int first = found.selectionStart();
    QTest::keyClick(findBar->Field(), Qt::Key_Return);
    QVERIFY(window.Console()->View()->textCursor().selectionStart() > first);
    QTest::keyClick(findBar->Field(), Qt::Key_Return); // round the end to the first again
    QCOMPARE(window.Console()->View()->textCursor().selectionStart(), first);
    findBar->Field()->setText(QStringLiteral("nowhere"));
    findBar->FindNext();
    QCOMPARE(window.dlg->findChild<QLabel*>(QStringLiteral("consoleFindResult"))->text(),
             QStringLiteral("Not found"));
    window.WaitIdle();
    QCOMPARE(server.requests().size(), std::size_t(1)); // F5's refresh alone
}

// Makes the QApplication that the widgets need and runs the tests. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
