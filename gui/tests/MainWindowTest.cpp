// The main window as the user first sees it, how it closes, and where Enter goes.
#include <optional>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTextBrowser>

#include "HelpDialog.h"
#include "WindowFixture.h"
#include "framework/ComboBox.h"
#include "framework/ReportList.h"
#include "kestrun/testserver/TestServer.h"
#include "resource.h"
#include "resources/Templates.h"

namespace ts = kestrun::testserver;
using namespace std::chrono_literals;

namespace {

// The application's style sheet for as long as it lives.
class StyleSheet {
public:
    explicit StyleSheet(const QString& sheet) { qApp->setStyleSheet(sheet); }
    ~StyleSheet() { qApp->setStyleSheet(QString()); }
    StyleSheet(const StyleSheet&) = delete;
    StyleSheet& operator=(const StyleSheet&) = delete;
};

// The i-th control of the main window's template, labels and frames included.
QWidget* Control(fw::Dialog* dlg, std::size_t i) {
    const fw::ControlTemplate& control = kMainDialog.controls[i];
    if (control.id != IDC_STATIC)
        return dlg->GetDlgItem(control.id);
    // Labels have no identifier; their texts tell them apart.
    for (QWidget* child : dlg->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        auto* label = qobject_cast<QLabel*>(child);
        auto* group = qobject_cast<QGroupBox*>(child);
        QString text = label ? label->text() : group ? group->title() : QString();
        if (!text.isEmpty() && text == QString::fromLatin1(control.text))
            return child;
    }
    return nullptr;
}

QString Name(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    return QString::fromLatin1(widget->metaObject()->className());
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void firstStartShowsEveryControlInItsInitialState_data();
    void firstStartShowsEveryControlInItsInitialState();
    void textsThatFitLeaveTheWindowAsItsTemplate();
    void noTextIsCutOrCoveredWhateverTheStyle_data();
    void noTextIsCutOrCoveredWhateverTheStyle();
    void windowGrowsWithItsListsAndConsole_data();
    void windowGrowsWithItsListsAndConsole();
    void tabVisitsEveryTabStopInTheTemplatesOrder();
    void knownServerIsSpreadOverTheControlsWithoutADatagram();
    void quakeWorldEntryDisablesTheConsoleVariableControls();
    void unknownTypeIsDetectedBeforeTheWindowShows();
    void entryWithoutPortIsReportedBeforeTheWindowShows();
    void everyWayOutHandsTheHistoriesBack_data();
    void everyWayOutHandsTheHistoriesBack();
    void reportErrorShowsOneOkBoxThenReady();
    void enterPressesTheButtonOfTheFocusedField_data();
    void enterPressesTheButtonOfTheFocusedField();
    void f5RefreshesAndF1OpensTheHelp();
    void helpIsTheReadmesUsagePart_data();
    void helpIsTheReadmesUsagePart();
};

void MainWindowTest::firstStartShowsEveryControlInItsInitialState_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("checked");
    QTest::newRow("address") << IDC_SERVER_ADDRESS << QByteArray() << true << false;
    QTest::newRow("port") << IDC_PORT << QByteArray() << true << false;
    QTest::newRow("QuakeWorld") << IDC_TYPE_QW << QByteArray("QuakeWorld") << true << false;
    QTest::newRow("Quake 2") << IDC_TYPE_Q2 << QByteArray("Quake 2") << true << false;
    QTest::newRow("Quake 3") << IDC_TYPE_Q3 << QByteArray("Quake 3: Arena") << true << false;
    QTest::newRow("auto") << IDC_TYPE_AUTO << QByteArray("\"Auto-detect\"") << true << true;
    QTest::newRow("get stats") << IDC_GET_STATS << QByteArray("Get Public Stats") << true << false;
    QTest::newRow("send") << IDC_SEND << QByteArray("Send") << true << false;
    QTest::newRow("status") << IDC_STATUS << QByteArray("Ready.") << true << false;
    QTest::newRow("players") << IDC_PLAYERS_LABEL << QByteArray("Players Infos:") << true << false;
    QTest::newRow("rcon status") << IDC_RCON_STATUS << QByteArray("rcon Status") << true << false;
    QTest::newRow("cvars") << IDC_GET_CVARS << QByteArray("Get Console Variables") << true << false;
    QTest::newRow("default port") << IDC_DEFAULT_PORT << QByteArray("Default port on type select")
                                  << true << true;
    QTest::newRow("always cvars") << IDC_ALWAYS_CVARS << QByteArray("Always console vars") << true
                                  << false;
    QTest::newRow("auto update") << IDC_AUTO_UPDATE << QByteArray("Auto-update every") << true
                                 << false;
    QTest::newRow("interval") << IDC_AUTO_UPDATE_SECONDS << QByteArray("15") << false << false;
    QTest::newRow("interval spin") << IDC_AUTO_UPDATE_SPIN << QByteArray() << false << false;
    QTest::newRow("password") << IDC_RCON_PASSWORD << QByteArray() << true << false;
    QTest::newRow("console") << IDC_CONSOLE << QByteArray() << true << false;
}

void MainWindowTest::firstStartShowsEveryControlInItsInitialState() {
    QFETCH(int, id);
    QFETCH(QByteArray, text);
    QFETCH(bool, enabled);
    QFETCH(bool, checked);
    WindowFixture window;
    window.Open();
    QCOMPARE(window.dlg->windowTitle(), QStringLiteral("Kestrun 1.02"));
    QCOMPARE(window.Text(id), text);
    QCOMPARE(window.Enabled(id), enabled);
    QCOMPARE(window.Checked(id), checked);
    QCOMPARE(window.dlg->GetDefaultButton(), IDC_GET_STATS);
    QVERIFY(window.boxes.shown.isEmpty());
}

// Texts small enough for every box: the window is its template, control by control.
void MainWindowTest::textsThatFitLeaveTheWindowAsItsTemplate() {
    StyleSheet small(QStringLiteral("QLabel, QAbstractButton { font-size: 6pt; }"));
    WindowFixture window;
    window.Open();
    fw::Dialog* dlg = window.dlg;
    const QSize templateSize = dlg->MapDialogRect(0, 0, 404, 335).size();
    QCOMPARE(dlg->minimumSize(), templateSize);
    QCOMPARE(dlg->size(), templateSize);

    const auto& controls = kMainDialog.controls;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const fw::ControlTemplate& c = controls[i];
        QRect expected = dlg->MapDialogRect(c.x, c.y, c.cx, c.cy);
        if (c.kind == fw::ControlKind::ComboBox) // its height is the closed field's
            expected.setHeight(Control(dlg, i)->sizeHint().height());
        if (i + 1 < controls.size() && controls[i + 1].kind == fw::ControlKind::UpDown)
            expected.setWidth(expected.width() -
                              dlg->MapDialogRect(0, 0, controls[i + 1].cx, 0).width());
        if (c.kind == fw::ControlKind::UpDown) { // at the right edge of its buddy
            QRect buddy = Control(dlg, i - 1)->geometry();
            expected =
                QRect(buddy.left() + buddy.width(), buddy.top(), expected.width(), buddy.height());
        }
        QCOMPARE(Control(dlg, i)->geometry(), expected);
    }
}

void MainWindowTest::noTextIsCutOrCoveredWhateverTheStyle_data() {
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<bool>("sheetAfterShow");
    QTest::newRow("platform's") << QString() << QString() << false;
    QTest::newRow("Windows") << "Windows" << QString() << false;
    QTest::newRow("large texts") << QString() << "QLabel, QAbstractButton { font-size: 12pt; }"
                                 << false;
    QTest::newRow("padded buttons, after the window shows")
        << QString() << "QPushButton { padding: 2px 24px; } QCheckBox { spacing: 16px; }" << true;
}

void MainWindowTest::noTextIsCutOrCoveredWhateverTheStyle() {
    QFETCH(QString, style);
    QFETCH(QString, sheet);
    QFETCH(bool, sheetAfterShow);
    const QString platformStyle = QApplication::style()->name();
    if (!style.isEmpty())
        QApplication::setStyle(style);
    auto restore = qScopeGuard([&] { QApplication::setStyle(platformStyle); });
    std::optional<StyleSheet> styled;
    if (!sheetAfterShow && !sheet.isEmpty())
        styled.emplace(sheet);
    WindowFixture window;
    window.Open();
    if (sheetAfterShow) {
        styled.emplace(sheet);
        QCoreApplication::processEvents(); // the window measures its texts again
    }
    fw::Dialog* dlg = window.dlg;
    QVERIFY(dlg->size().width() >= dlg->minimumSize().width());

    const auto& controls = kMainDialog.controls;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        QWidget* widget = Control(dlg, i);
        const QRect place = widget->geometry();
        QVERIFY2(dlg->rect().contains(place), qPrintable(Name(widget)));
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            int text = button->fontMetrics().horizontalAdvance(button->text());
            QVERIFY2(place.width() >= text + 8, qPrintable(Name(widget)));
        } else if (qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget)) {
            QVERIFY2(place.width() >= widget->sizeHint().width(), qPrintable(Name(widget)));
            QVERIFY2(place.height() >= widget->sizeHint().height(), qPrintable(Name(widget)));
        }
        // No control covers another, but for the frame around the console's controls.
        if (controls[i].kind == fw::ControlKind::GroupBox)
            continue;
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            if (controls[j].kind != fw::ControlKind::GroupBox) {
                QVERIFY2(!place.intersects(Control(dlg, j)->geometry()),
                         qPrintable(Name(widget) + " and " + Name(Control(dlg, j))));
            }
        }
    }
}

void MainWindowTest::windowGrowsWithItsListsAndConsole_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QRect>("change"); // of x, y, width, height when the window grows by 200 x 120
    QTest::newRow("address") << IDC_SERVER_ADDRESS << QRect(0, 0, 200, 0);
    QTest::newRow("port") << IDC_PORT << QRect(200, 0, 0, 0);
    QTest::newRow("port spin") << IDC_PORT_SPIN << QRect(200, 0, 0, 0);
    QTest::newRow("get stats") << IDC_GET_STATS << QRect(200, 0, 0, 0);
    QTest::newRow("type") << IDC_TYPE_Q3 << QRect(0, 0, 0, 0);
    QTest::newRow("interval") << IDC_AUTO_UPDATE_SECONDS << QRect(0, 0, 0, 0);
    QTest::newRow("keys") << IDC_SERVER_INFOS << QRect(0, 0, 100, 60);
    QTest::newRow("players") << IDC_PLAYERS << QRect(100, 0, 100, 60);
    QTest::newRow("players label") << IDC_PLAYERS_LABEL << QRect(100, 0, 100, 0);
    QTest::newRow("password") << IDC_RCON_PASSWORD << QRect(0, 60, 0, 0);
    QTest::newRow("rcon status") << IDC_RCON_STATUS << QRect(200, 60, 0, 0);
    QTest::newRow("console") << IDC_CONSOLE << QRect(0, 60, 200, 60);
    QTest::newRow("command") << IDC_RCON_COMMAND << QRect(0, 120, 200, 0);
    QTest::newRow("send") << IDC_SEND << QRect(200, 120, 0, 0);
    QTest::newRow("status") << IDC_STATUS << QRect(0, 120, 200, 0);
    QTest::newRow("last refresh") << IDC_LAST_REFRESH << QRect(200, 120, 0, 0);
}

void MainWindowTest::windowGrowsWithItsListsAndConsole() {
    QFETCH(int, id);
    QFETCH(QRect, change);
    WindowFixture window;
    window.Open();
    fw::Dialog* dlg = window.dlg;
    // A window of its own that the desktop may maximize; its smallest size is where it starts.
    QVERIFY(dlg->isWindow());
    QCOMPARE(dlg->windowFlags() & Qt::WindowType_Mask, Qt::Window);
    QVERIFY(dlg->windowFlags() & Qt::WindowMaximizeButtonHint);
    QCOMPARE(dlg->size(), dlg->minimumSize());
    QCOMPARE(dlg->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

    const QRect before = dlg->GetDlgItem(id)->geometry();
    dlg->resize(dlg->size() + QSize(200, 120));
    const QRect after = dlg->GetDlgItem(id)->geometry();
    QCOMPARE(QRect(after.x() - before.x(), after.y() - before.y(), after.width() - before.width(),
                   after.height() - before.height()),
             change);
    dlg->resize(dlg->minimumSize());
    QCOMPARE(dlg->GetDlgItem(id)->geometry(), before);
}

// Tab and Shift+Tab visit every tab stop of the template in its order: each of the five type
// buttons, the console, both lists; a disabled field is passed over.
void MainWindowTest::tabVisitsEveryTabStopInTheTemplatesOrder() {
    WindowFixture window;
    window.Open();
    QCOMPARE(window.dlg->focusWidget(), window.dlg->GetDlgItem(IDC_SERVER_ADDRESS));
    const QList<int> stops = {
        IDC_SERVER_ADDRESS, IDC_PORT,         IDC_TYPE_QW,       IDC_TYPE_Q2,      IDC_TYPE_Q3,
        IDC_TYPE_AUTO,      IDC_TYPE_DP,      IDC_RCON_PASSWORD, IDC_RCON_COMMAND, IDC_GET_STATS,
        IDC_SEND,           IDC_CONSOLE,      IDC_SERVER_INFOS,  IDC_PLAYERS,      IDC_RCON_STATUS,
        IDC_GET_CVARS,      IDC_DEFAULT_PORT, IDC_ALWAYS_CVARS,  IDC_AUTO_UPDATE};
    auto focused = [&] {
        for (int id : stops) {
            QWidget* control = window.dlg->GetDlgItem(id);
            if (QApplication::focusWidget() == control ||
                control->isAncestorOf(QApplication::focusWidget()))
                return id;
        }
        return 0;
    };
    QList<int> forward{focused()};
    for (qsizetype i = 0; i < stops.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        forward << focused();
    }
    QCOMPARE(forward, stops + QList<int>{IDC_SERVER_ADDRESS});

    QList<int> backward{focused()};
    for (qsizetype i = 0; i < stops.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        backward << focused();
    }
    QList<int> reversed(stops.rbegin(), stops.rend());
    QCOMPARE(backward, QList<int>{IDC_SERVER_ADDRESS} + reversed);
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
    QCOMPARE(window.dlg->m_addressBox->itemText(1), QStringLiteral("10.0.0.1:27500:QW"));
    QCOMPARE(window.AddressItems()[1], QByteArray("10.0.0.1:27500:QW:other"));
}

void MainWindowTest::quakeWorldEntryDisablesTheConsoleVariableControls() {
    WindowFixture window;
    window.Open({"127.0.0.1:27500:QW:pw"});
    QVERIFY(window.Checked(IDC_TYPE_QW));
    QVERIFY(!window.Enabled(IDC_GET_CVARS));
    QVERIFY(!window.Enabled(IDC_ALWAYS_CVARS));
}

void MainWindowTest::unknownTypeIsDetectedBeforeTheWindowShows() {
    ts::TestServer server(ts::demoConfig(ts::Game::Quake3));
    ts::Faults silent;
    silent.silent = true;
    server.setFaults(silent);
    WindowFixture window;
    window.Open({"127.0.0.1:" + QByteArray::number(server.port()) + ":??:pw"});
    QCOMPARE(server.requests(),
             (std::vector<std::string>{std::string("\xff\xff\xff\xffgetstatus\0", 14),
                                       std::string("\xff\xff\xff\xffstatus\0", 11)}));
    QCOMPARE(window.boxes.Texts(), QStringList{"Unable to auto-detect server type."});
    QVERIFY(!window.boxes.shown[0].mainWindowVisible);
    QVERIFY(window.Checked(IDC_TYPE_AUTO));
    QCOMPARE(window.Text(IDC_STATUS), QByteArray("Ready."));
    QCOMPARE(window.dlg->m_session.Server().get_type(), 0);
}

void MainWindowTest::entryWithoutPortIsReportedBeforeTheWindowShows() {
    WindowFixture window;
    window.Open({"127.0.0.1"});
    QCOMPARE(window.boxes.Texts(), QStringList{"No server port!"});
    QVERIFY(!window.boxes.shown[0].mainWindowVisible);
    QCOMPARE(window.Text(IDC_SERVER_ADDRESS), QByteArray("127.0.0.1"));
    QCOMPARE(window.Text(IDC_PORT), QByteArray());
}

void MainWindowTest::everyWayOutHandsTheHistoriesBack_data() {
    QTest::addColumn<int>("way");
    QTest::newRow("close box") << 0;
    QTest::newRow("Escape") << 1;
    QTest::newRow("end of the desktop session") << 2; // the session manager's quit
}

void MainWindowTest::everyWayOutHandsTheHistoriesBack() {
    QFETCH(int, way);
    const QList<QByteArray> servers = {"a:1:Q3:x", "b:2:Q2:", "c:3:QW:y", "d:4:Q3:", "e:5:Q3:",
                                       "f:6:Q3:",  "g:7:Q3:", "h:8:Q3:",  "i:9:Q3:", "j:10:Q3:"};
    WindowFixture window;
    window.Open(servers, {"status"}, 15);
    // Choose the third entry (the temporary entry joins the list), remember a new server, change
    // the interval, type a command into the history.
    window.dlg->m_addressBox->SetCurSel(2);
    emit window.dlg->m_addressBox->SelEndOk();
    QCOMPARE(window.dlg->m_addressBox->GetCount(), 11);
    window.dlg->m_strAddress = "new";
    window.dlg->m_strPassword = "pw";
    window.dlg->m_session.Server().set_udp_port(27960);
    window.dlg->m_session.Server().set_type(3);
    window.dlg->RememberServer();
    window.dlg->SetDlgItemText(IDC_AUTO_UPDATE_SECONDS, "30");
    window.dlg->RememberCommand("map q3dm6");

    if (way == 0) {
        window.dlg->close();
    } else if (way == 1) {
        QTest::keyClick(window.dlg->GetDlgItem(IDC_PORT), Qt::Key_Escape);
    } else {
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    }
    QVERIFY(!window.dlg->isVisible());
    QCOMPARE(window.app.m_servers[0], QByteArray("new:27960:Q3:pw"));
    QCOMPARE(window.app.m_servers[9], QByteArray("i:9:Q3:")); // j fell out; no temporary
    QCOMPARE(window.app.m_commands[0], QByteArray("map q3dm6"));
    QCOMPARE(window.app.m_commands[1], QByteArray("status"));
    QCOMPARE(window.app.m_autoUpdateTime, 30);
}

void MainWindowTest::reportErrorShowsOneOkBoxThenReady() {
    WindowFixture window;
    window.Open();
    window.dlg->SetDlgItemText(IDC_STATUS, "Sending rcon command...");
    window.dlg->ReportError("Server did not respond.");
    QCOMPARE(window.boxes.shown.size(), 1);
    const MessageBoxRecorder::Shown& box = window.boxes.shown[0];
    QCOMPARE(box.caption, QStringLiteral("Kestrun: Error"));
    QCOMPARE(box.text, QStringLiteral("Server did not respond."));
    QCOMPARE(box.buttons, QStringList{"OK"});
    QVERIFY(!box.hasIcon);
    QCOMPARE(window.Text(IDC_STATUS), QByteArray("Ready."));
}

void MainWindowTest::enterPressesTheButtonOfTheFocusedField_data() {
    QTest::addColumn<QList<int>>("focusPath"); // fields focused in turn; Enter in the last
    QTest::addColumn<int>("pressed");          // 0: none
    QTest::newRow("address") << QList<int>{IDC_SERVER_ADDRESS} << IDC_GET_STATS;
    QTest::newRow("command") << QList<int>{IDC_RCON_COMMAND} << IDC_SEND;
    QTest::newRow("console") << QList<int>{IDC_RCON_COMMAND, IDC_CONSOLE} << 0; // read-only
    QTest::newRow("password after command")
        << QList<int>{IDC_RCON_COMMAND, IDC_RCON_PASSWORD} << IDC_SEND;
    QTest::newRow("password after address")
        << QList<int>{IDC_RCON_COMMAND, IDC_SERVER_ADDRESS, IDC_RCON_PASSWORD} << IDC_GET_STATS;
}

void MainWindowTest::enterPressesTheButtonOfTheFocusedField() {
    QFETCH(QList<int>, focusPath);
    QFETCH(int, pressed);
    WindowFixture window;
    window.Open();
    QSignalSpy getStats(window.dlg->Item<QPushButton>(IDC_GET_STATS), &QPushButton::clicked);
    QSignalSpy send(window.dlg->Item<QPushButton>(IDC_SEND), &QPushButton::clicked);
    QWidget* field = nullptr;
    for (int id : focusPath) {
        field = window.dlg->GetDlgItem(id);
        field->setFocus(Qt::TabFocusReason);
    }
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(getStats.size(), pressed == IDC_GET_STATS ? 1 : 0);
    QCOMPARE(send.size(), pressed == IDC_SEND ? 1 : 0);
    QVERIFY(window.dlg->isVisible()); // Enter never ends the window
    if (field == window.dlg->GetDlgItem(IDC_CONSOLE))
        QCOMPARE(window.Text(IDC_CONSOLE), QByteArray());
}

// From whichever field has the focus.
void MainWindowTest::f5RefreshesAndF1OpensTheHelp() {
    ts::TestServer server(ts::demoConfig(ts::Game::Quake3));
    WindowFixture window;
    window.Open({"127.0.0.1:" + QByteArray::number(server.port()) + ":Q3:secret"});
    window.dlg->GetDlgItem(IDC_RCON_PASSWORD)->setFocus();

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    QTRY_COMPARE(window.dlg->m_playerList->GetItemCount(), 4);
    QVERIFY(window.Text(IDC_PLAYERS_LABEL).startsWith("Players (4/12)"));

    QVERIFY(!window.dlg->Help());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    HelpDialog* help = window.dlg->Help();
    QVERIFY(help && help->isVisible());
    const QString text = help->Browser()->toPlainText();
    QVERIFY(text.contains("Query a server"));
    QVERIFY(text.contains("F5"));
    QVERIFY(!text.contains("kestrun-query --help")); // the README's other parts stay out
    // F1 again brings the same window back rather than another one.
    help->close();
    QTest::keyClick(window.dlg, Qt::Key_F1);
    QCOMPARE(window.dlg->Help(), help);
    QVERIFY(help->isVisible());
}

void MainWindowTest::helpIsTheReadmesUsagePart_data() {
    QTest::addColumn<QString>("readme");
    QTest::addColumn<QString>("help");
    QTest::newRow("between two sections")
        << "# Kestrun\n\nIntro.\n\n## Using Kestrun\n\n**Query.** Type it.\n\n"
           "![The console](docs/screenshots/console.png)\n\nMore.\n\n## Where things are\n\nx\n"
        << "## Using Kestrun\n\n**Query.** Type it.\n\n\nMore.\n\n";
    QTest::newRow("the last section") << "## Using Kestrun\nAll of it.\n"
                                      << "## Using Kestrun\nAll of it.\n";
    QTest::newRow("no such section") << "# Kestrun\nSee ![x](y.png) inline.\n"
                                     << "# Kestrun\nSee ![x](y.png) inline.\n";
}

void MainWindowTest::helpIsTheReadmesUsagePart() {
    QFETCH(QString, readme);
    QFETCH(QString, help);
    QCOMPARE(UsageSection(readme), help);
}

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
