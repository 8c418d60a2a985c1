// SPDX-License-Identifier: GPL-3.0-or-later
// The program's whole run: settings read at start, the window, settings written at the end.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <unistd.h>

#include <cstdio>

#include "CRemoteApp.h"
#include "CRemoteDlg.h"
#include "MessageBoxRecorder.h"
#include "ModalAnswers.h"
#include "SecretStore.h"
#include "WindowFixture.h"
#include "base/Text.h"
#include "framework/WaitCursor.h"
#include "kestrun/testserver/TestServer.h"
#include "models/ListRoles.h"
#include "resources/resource.h"
#include "session/ServerSession.h"
#include "views/ReportView.h"
#include "views/StepField.h"

namespace ts = kestrun::testserver;

namespace {

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The settings file without the lines that tell where the window was, which every run writes.
QByteArray WithoutWindowLines(QByteArray file) {
    static const QRegularExpression window(
        "^(window_geometry|window_maximized|server_infos_columns|players_columns|lists_splitter|"
        "console_splitter)=[^\n]*\n",
        QRegularExpression::MultilineOption);
    return QString::fromLatin1(file).remove(window).toLatin1();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The section headers and the keys of a settings file, in the file's order, without the values.
QByteArray Layout(const QByteArray& file) {
    QByteArray layout;
    for (const QByteArray& line : file.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (!line.trimmed().isEmpty())
            layout += (equals < 0 ? line : line.left(equals)).trimmed() + ' ';
    }
    return layout.trimmed();
}

enum class Way { CloseBox, Quit, SessionEnd };

// Closes the window as the user or the desktop does.
void CloseBy(CRemoteDlg& dlg, Way way) {
    if (way == Way::CloseBox) {
        dlg.close();
    } else if (way == Way::Quit) {
        auto* quit = dlg.findChild<QAction*>(QLatin1String(ID_APP_EXIT));
        QVERIFY(quit != nullptr);
        QCOMPARE(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        QTest::keyClick(&dlg, Qt::Key_Q, Qt::ControlModifier);
    } else {
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    }
}

// Runs the program as main() does, doing `work` in the open window and then closing it the way
// given: the close box, Ctrl+Q (Server > Quit), or the quit that the desktop's session manager
// sends at its end. The window is taken once its own event loop runs, as the user finds it; one
// that a failed check leaves open is closed by the hook.
void Run(CRemoteApp& app, const std::function<void(CRemoteDlg&)>& work, Way way = Way::CloseBox) {
    int opened = 0;
    DialogAnswer answer([&](QDialog& dialog) {
        auto* dlg = qobject_cast<CRemoteDlg*>(&dialog);
        QVERIFY(dlg);
        ++opened;
        // Shortcuts reach only the active window.
        if (!QTest::qWaitForWindowActive(dlg))
            qWarning("the main window did not become active");
        work(*dlg);
        CloseBy(*dlg, way);
        QVERIFY(!dlg->isVisible()); // at once, whatever it was doing
    });
    QVERIFY(!app.InitInstance());
    QCOMPARE(opened, 1);
}

QWidget* Control(const CRemoteDlg& dlg, const char* name) {
    return dlg.findChild<QWidget*>(QLatin1String(name));
}

ReportView* ListOf(const CRemoteDlg& dlg, const char* name) {
    return dlg.findChild<ReportView*>(QLatin1String(name));
}

QComboBox* AddressBoxOf(const CRemoteDlg& dlg) {
    return dlg.findChild<QComboBox*>(QLatin1String(IDC_SERVER_ADDRESS));
}

ServerSession& SessionOf(const CRemoteDlg& dlg) {
    return *dlg.findChild<ServerSession*>(QLatin1String(ServerSession::kObjectName));
}

// The text a field shows.
QByteArray TextOf(const CRemoteDlg& dlg, const char* name) {
    QWidget* control = Control(dlg, name);
    if (auto* box = qobject_cast<QComboBox*>(control))
        return fw::FromWidget(box->currentText());
    if (auto* step = qobject_cast<StepField*>(control))
        return fw::FromWidget(step->text());
    if (auto* field = qobject_cast<QLineEdit*>(control))
        return fw::FromWidget(field->text());
    return "<no field named " + QByteArray(name) + ">";
}

// Puts a text into a field as the program does.
void SetTextOf(const CRemoteDlg& dlg, const char* name, const QByteArray& text) {
    QWidget* control = Control(dlg, name);
    if (auto* box = qobject_cast<QComboBox*>(control))
        box->setEditText(fw::ToWidget(text));
    else if (auto* step = qobject_cast<StepField*>(control))
        step->Edit()->setText(fw::ToWidget(text));
    else if (auto* field = qobject_cast<QLineEdit*>(control))
        field->setText(fw::ToWidget(text));
    else
        QFAIL("no such field");
}

bool IsChecked(const CRemoteDlg& dlg, const char* name) {
    auto* button = qobject_cast<QAbstractButton*>(Control(dlg, name));
    return button != nullptr && button->isChecked();
}

// The server history's whole entries, passwords included, as the address box holds them.
QList<QByteArray> AddressEntries(const CRemoteDlg& dlg) {
    QList<QByteArray> entries;
    for (int row = 0; row < AddressBoxOf(dlg)->count(); ++row)
        entries << AddressBoxOf(dlg)->itemData(row, ListRoles::Entry).toByteArray();
    return entries;
}

// The sizes of a splitter's panes.
QList<int> PanesOf(const CRemoteDlg& dlg, const char* name) {
    auto* splitter = dlg.findChild<QSplitter*>(QLatin1String(name));
    return splitter ? splitter->sizes() : QList<int>{};
}

// A set-up of the server the controls name, as a query starts with, then the remembering that ends
// the query. The address is a literal one: the set-up looks no name up.
void Remember(CRemoteDlg& dlg, const QByteArray& address, int port, const QByteArray& password,
              int type = 2) {
    static const char* const typeButtons[] = {IDC_TYPE_QW, IDC_TYPE_Q2, IDC_TYPE_Q3, IDC_TYPE_DP};
    SetTextOf(dlg, IDC_SERVER_ADDRESS, address);
    SetTextOf(dlg, IDC_PORT, QByteArray::number(port));
    SetTextOf(dlg, IDC_RCON_PASSWORD, password);
    qobject_cast<QAbstractButton*>(Control(dlg, typeButtons[type - 1]))->setChecked(true);
    QVERIFY(Await(dlg.SetupServer()));
    dlg.RememberServer();
}

// What the program writes to standard error while one lives: the real descriptor 2 goes to a file.
class StandardErrorCapture {
public:
    StandardErrorCapture() {
        if (m_file.open()) {
            std::fflush(stderr);
            m_saved = dup(STDERR_FILENO);
            dup2(m_file.handle(), STDERR_FILENO);
        }
    }
    ~StandardErrorCapture() {
        std::fflush(stderr);
        if (m_saved >= 0) {
            dup2(m_saved, STDERR_FILENO);
            close(m_saved);
        }
    }
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // The program's own lines so far, without what Qt itself warns of.
    QByteArrayList KestrunLines() {
        std::fflush(stderr);
        QByteArrayList lines;
        for (const QByteArray& line : ReadFile(m_file.fileName()).split('\n')) {
            if (line.startsWith("Kestrun: "))
                lines << line;
        }
        return lines;
    }

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};

} // namespace

class AppLifecycleTest : public QObject {
    Q_OBJECT
private slots:
    void settingsFileSitsBesideTheExecutable();
    void firstRunWritesOnlyTheInterval();
    void aReadOnlyFileBesideTheProgramSeedsTheUsersFile();
    void windowsWrittenFileIsReadAndKeptInPlace();
    void passwordsLiveInTheSecretStoreAcrossRestarts_data();
    void passwordsLiveInTheSecretStoreAcrossRestarts();
    void everyWayOutWritesTheSession_data();
    void everyWayOutWritesTheSession();
    void windowComesBackAsItWasLeft_data();
    void windowComesBackAsItWasLeft();
    void failedSaveIsToldOnceAfterTheWindowCloses();
    void aSecretStoreThatIsNotThereIsToldInOneLine_data();
    void aSecretStoreThatIsNotThereIsToldInOneLine();
    void sectionsAndOptionsComeInTheirOrder_data();
    void sectionsAndOptionsComeInTheirOrder();
    void historyRoundDaysStayWithinTheirBounds_data();
    void historyRoundDaysStayWithinTheirBounds();
    void closingDuringAnExchangeHidesSavesAndEnds_data();
    void closingDuringAnExchangeHidesSavesAndEnds();
};

void AppLifecycleTest::settingsFileSitsBesideTheExecutable() {
    QCOMPARE(CRemoteApp::SettingsPathFor("/opt/kestrun/bin/Kestrun"),
             QStringLiteral("/opt/kestrun/bin/Kestrun.INI"));
    QCOMPARE(CRemoteApp::SettingsPathFor("C:/Tools/Kestrun.exe"),
             QStringLiteral("C:/Tools/Kestrun.INI"));
}

// Installed where the user may not write, with a settings file beside it: its history comes back,
// and the end of the run goes to the user's file, in a folder made for it, leaving that one as it
// was.
void AppLifecycleTest::aReadOnlyFileBesideTheProgramSeedsTheUsersFile() {
    QTemporaryDir dir;
    const QString beside = dir.filePath("Kestrun.INI");
    const QByteArray seeded = "[servers]\n0=10.0.0.1:27960:Q3\n";
    WriteFile(beside, seeded);
    const QString user = dir.filePath("home/.config/kestrun/Kestrun.ini");
    MemorySecretStore secrets;
    MessageBoxRecorder boxes;
    CRemoteApp app(SettingsLocation{beside, user}, secrets);
    Run(app,
        [](CRemoteDlg& dlg) { QCOMPARE(TextOf(dlg, IDC_SERVER_ADDRESS), QByteArray("10.0.0.1")); });
    QCOMPARE(app.SettingsPath(), user);
    QVERIFY(ReadFile(user).startsWith(seeded));
    QCOMPARE(ReadFile(beside), seeded);
    QVERIFY(boxes.shown.isEmpty());
}

void AppLifecycleTest::firstRunWritesOnlyTheInterval() {
    QTemporaryDir dir;
    MemorySecretStore secrets;
    MessageBoxRecorder boxes;
    CRemoteApp app(dir.filePath("Kestrun.INI"), secrets);
    Run(app, [](CRemoteDlg& dlg) {
        QVERIFY(IsChecked(dlg, IDC_TYPE_AUTO));
        QCOMPARE(TextOf(dlg, IDC_AUTO_UPDATE_SECONDS), QByteArray("15"));
    });
    QCOMPARE(WithoutWindowLines(ReadFile(app.SettingsPath())),
             QByteArray("[options]\nauto_update_time=15\n"));
    QVERIFY(boxes.shown.isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"Kestrun.INI"});
}

void AppLifecycleTest::windowsWrittenFileIsReadAndKeptInPlace() {
    QTemporaryDir dir;
    MemorySecretStore secrets;
    secrets.Write("b.example:27960:Q3", "stored");
    MessageBoxRecorder boxes;
    CRemoteApp app(dir.filePath("Kestrun.INI"), secrets);
    // Key 3 is missing; key 0 still carries its password, as older versions wrote it.
    WriteFile(app.SettingsPath(), "; written on Windows\r\n"
                                  "[Servers]\r\n"
                                  "0 = a.example:27500:QW:legacy\r\n"
                                  "1=\"b.example:27960:Q3\"\r\n"
                                  "2=c.example:27910:Q2\r\n"
                                  "4=e.example:1:Q2\r\n"
                                  "[Other]\r\n"
                                  "keep=me\r\n"
                                  "[COMMANDS]\r\n"
                                  "0=status\r\n"
                                  "[options]\r\n"
                                  "Auto_Update_Time = 30\r\n");
    QList<QByteArray> seen;
    Run(app, [&](CRemoteDlg& dlg) {
        seen = AddressEntries(dlg);
        QCOMPARE(TextOf(dlg, IDC_AUTO_UPDATE_SECONDS), QByteArray("30"));
        // The history's, not a command waiting in the field for some server.
        QCOMPARE(TextOf(dlg, IDC_RCON_COMMAND), QByteArray());
        QCOMPARE(qobject_cast<QComboBox*>(Control(dlg, IDC_RCON_COMMAND))->itemText(0),
                 QStringLiteral("status"));
        QCOMPARE(TextOf(dlg, IDC_RCON_PASSWORD), QByteArray("legacy"));
    });
    // The list stops at the missing key; its passwords come from the line or from the store.
    QCOMPARE(seen, (QList<QByteArray>{"a.example:27500:QW:legacy", "b.example:27960:Q3:stored",
                                      "c.example:27910:Q2:"}));
    QCOMPARE(WithoutWindowLines(ReadFile(app.SettingsPath())),
             QByteArray("; written on Windows\r\n"
                        "[Servers]\r\n"
                        "0=a.example:27500:QW\r\n"
                        "1=b.example:27960:Q3\r\n"
                        "2=c.example:27910:Q2\r\n"
                        "4=e.example:1:Q2\r\n"
                        "[Other]\r\n"
                        "keep=me\r\n"
                        "[COMMANDS]\r\n"
                        "0=status\r\n"
                        "[options]\r\n"
                        "Auto_Update_Time=30\r\n"));
    QCOMPARE(secrets.Entries().value("a.example:27500:QW"), QByteArray("legacy"));
}

void AppLifecycleTest::passwordsLiveInTheSecretStoreAcrossRestarts_data() {
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("stored"); // the line's text and the password's name
    QTest::addColumn<QByteArray>("button");
    QTest::newRow("Quake 2 on IPv4") << QByteArray("127.0.0.1") << 27910 << 2
                                     << QByteArray("127.0.0.1:27910:Q2") << QByteArray(IDC_TYPE_Q2);
    QTest::newRow("DarkPlaces on IPv6") << QByteArray("::1") << 26000 << 4
                                        << QByteArray("[::1]:26000:DP") << QByteArray(IDC_TYPE_DP);
}

void AppLifecycleTest::passwordsLiveInTheSecretStoreAcrossRestarts() {
    QFETCH(QByteArray, address);
    QFETCH(int, port);
    QFETCH(int, type);
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, button);
    QTemporaryDir dir;
    MemorySecretStore secrets;
    MessageBoxRecorder boxes;
    QString path = dir.filePath("Kestrun.INI");
    {
        CRemoteApp app(path, secrets);
        Run(app, [&](CRemoteDlg& dlg) { Remember(dlg, address, port, "s3cr:t", type); });
    }
    QByteArray file = ReadFile(path);
    QVERIFY(file.contains("0=" + stored + "\n"));
    QVERIFY(!file.contains("s3cr:t"));
    QCOMPARE(secrets.Entries().value(stored), QByteArray("s3cr:t"));
    {
        CRemoteApp app(path, secrets);
        Run(app, [&](CRemoteDlg& dlg) {
            QCOMPARE(TextOf(dlg, IDC_SERVER_ADDRESS), address);
            QCOMPARE(TextOf(dlg, IDC_PORT), QByteArray::number(port));
            QCOMPARE(TextOf(dlg, IDC_RCON_PASSWORD), QByteArray("s3cr:t"));
            QVERIFY(IsChecked(dlg, button.constData()));
        });
    }
}

void AppLifecycleTest::everyWayOutWritesTheSession_data() {
    QTest::addColumn<int>("way");
    QTest::newRow("close box") << int(Way::CloseBox);
    QTest::newRow("Ctrl+Q") << int(Way::Quit);
    QTest::newRow("end of the desktop session") << int(Way::SessionEnd);
}

// The histories, their passwords and the interval are written however the window is closed.
// Escape is no way out: it closes what is open over the window, never the window itself.
void AppLifecycleTest::everyWayOutWritesTheSession() {
    QFETCH(int, way);
    QTemporaryDir dir;
    MemorySecretStore secrets;
    MessageBoxRecorder boxes;
    CRemoteApp app(dir.filePath("Kestrun.INI"), secrets);
    WriteFile(app.SettingsPath(), "[servers]\n0=a:1:Q2\n[options]\nauto_update_time=7\n");
    Run(
        app,
        [](CRemoteDlg& dlg) {
            Remember(dlg, "10.0.0.99", 2, "pw");
            SetTextOf(dlg, IDC_AUTO_UPDATE_SECONDS, "99");
            QTest::keyClick(&dlg, Qt::Key_Escape);
            QVERIFY(dlg.isVisible());
        },
        static_cast<Way>(way));
    QCOMPARE(WithoutWindowLines(ReadFile(app.SettingsPath())),
             QByteArray("[servers]\n0=10.0.0.99:2:Q2\n1=a:1:Q2\n[options]\nauto_update_time=99\n"));
    QCOMPARE(secrets.Entries().value("10.0.0.99:2:Q2"), QByteArray("pw"));
}

void AppLifecycleTest::windowComesBackAsItWasLeft_data() {
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<int>("way");
    QTest::newRow("close box") << false << int(Way::CloseBox);
    QTest::newRow("Ctrl+Q") << false << int(Way::Quit);
    QTest::newRow("maximized") << true << int(Way::CloseBox);
}

// Its place and size (the normal ones when it was maximized), the widths of the lists' columns and
// where the splitters between the lists and above the console were left go through the settings
// file, whichever way the window was left.
void AppLifecycleTest::windowComesBackAsItWasLeft() {
    QFETCH(bool, maximized);
    QFETCH(int, way);
    QTemporaryDir dir;
    MemorySecretStore secrets;
    MessageBoxRecorder boxes;
    QString path = dir.filePath("Kestrun.INI");
    QRect place;
    QList<int> lists;   // the keys' and the players' widths
    QList<int> console; // the lists' and the console's heights
    {
        CRemoteApp app(path, secrets);
        Run(
            app,
            [&](CRemoteDlg& dlg) {
                place = QRect(QPoint(3, 4), dlg.minimumSize() + QSize(17, 109));
                dlg.setGeometry(place);
                ListOf(dlg, IDC_SERVER_INFOS)->setColumnWidth(0, 140);
                ListOf(dlg, IDC_PLAYERS)->setColumnWidth(0, 210);
                ListOf(dlg, IDC_PLAYERS)->setColumnWidth(1, 70);
                QCoreApplication::processEvents(); // the panes at the window's new size
                // The keys narrower than the players, the console taller than it started.
                auto* listsSplitter = dlg.findChild<QSplitter*>(QLatin1String(IDC_LISTS_SPLITTER));
                auto* consoleSplitter =
                    dlg.findChild<QSplitter*>(QLatin1String(IDC_CONSOLE_SPLITTER));
                QVERIFY(listsSplitter != nullptr && consoleSplitter != nullptr);
                const QList<int> listsBefore = listsSplitter->sizes();
                const QList<int> consoleBefore = consoleSplitter->sizes();
                QCOMPARE(listsBefore.size(), 2);
                QCOMPARE(consoleBefore.size(), 2);
                listsSplitter->setSizes({listsBefore[0] / 2, listsBefore[1] + listsBefore[0] / 2});
                consoleSplitter->setSizes({consoleBefore[0] - 40, consoleBefore[1] + 40});
                QVERIFY(listsSplitter->sizes() != listsBefore);
                QVERIFY(consoleSplitter->sizes() != consoleBefore);
                if (maximized)
                    dlg.showMaximized();
                QCoreApplication::processEvents();
                lists = PanesOf(dlg, IDC_LISTS_SPLITTER);
                console = PanesOf(dlg, IDC_CONSOLE_SPLITTER);
            },
            static_cast<Way>(way));
    }
    QByteArray file = ReadFile(path);
    QVERIFY(file.contains("window_maximized=" + QByteArray(maximized ? "1" : "0")));
    QVERIFY(file.contains("lists_splitter="));
    QVERIFY(file.contains("console_splitter="));
    {
        CRemoteApp app(path, secrets);
        Run(app, [&](CRemoteDlg& dlg) {
            QCOMPARE(dlg.isMaximized(), maximized);
            QCOMPARE(maximized ? dlg.normalGeometry() : dlg.geometry(), place);
            QCOMPARE(ListOf(dlg, IDC_SERVER_INFOS)->columnWidth(0), 140);
            QCOMPARE(ListOf(dlg, IDC_PLAYERS)->columnWidth(0), 210);
            QCOMPARE(ListOf(dlg, IDC_PLAYERS)->columnWidth(1), 70);
            QCOMPARE(PanesOf(dlg, IDC_LISTS_SPLITTER), lists);
            QCOMPARE(PanesOf(dlg, IDC_CONSOLE_SPLITTER), console);
        });
    }
}

void AppLifecycleTest::sectionsAndOptionsComeInTheirOrder_data() {
    QTest::addColumn<QByteArray>("before"); // the file as it was; empty: none
    QTest::addColumn<bool>("everything");   // histories, a watched server and its switches too
    QTest::addColumn<QByteArray>("layout");
    const QByteArray window = "window_geometry window_maximized server_infos_columns "
                              "players_columns lists_splitter console_splitter";
    QTest::newRow("new file") << QByteArray() << true
                              << "[servers] 0 1 [commands] 0 [watched] 0 [options] "
                                 "auto_update_time alert_down watch_interval " +
                                     window;
    QTest::newRow("new file of the first run")
        << QByteArray() << false << "[options] auto_update_time " + window;
    // A file keeps the order it has; what it lacks comes after it.
    QTest::newRow("older file, options first")
        << QByteArray("[options]\nwindow_maximized=0\nauto_update_time=7\n[servers]\n0=b:2:Q2\n")
        << true
        << QByteArray("[options] window_maximized auto_update_time alert_down watch_interval "
                      "window_geometry server_infos_columns players_columns lists_splitter "
                      "console_splitter [servers] 0 1 [commands] 0 [watched] 0");
}

// A new settings file reads in the order of the window: the servers, the commands, the watched
// servers, then the options, the interval first and the window's place after it.
void AppLifecycleTest::sectionsAndOptionsComeInTheirOrder() {
    QFETCH(QByteArray, before);
    QFETCH(bool, everything);
    QFETCH(QByteArray, layout);
    QTemporaryDir dir;
    MemorySecretStore secrets;
    CRemoteApp app(dir.filePath("Kestrun.INI"), secrets);
    if (!before.isEmpty())
        WriteFile(app.SettingsPath(), before);
    app.LoadSettings();
    Settings settings = app.GetSettings();
    if (everything) {
        settings.histories.servers[0] = "a:1:QW:pw";
        settings.histories.servers[1] = "b:2:Q2:";
        settings.histories.commands[0] = "status";
        settings.watch.servers = {{"a:1:QW", QStringLiteral("Mine"), {}, {}}};
        settings.watch.alerts.wentDown = false;
        settings.watch.interval = 20;
    }
    settings.window = {QRect(1, 2, 300, 200), false,      {100, 50},
                       {80, 40, 40},          {200, 200}, {300, 100}};
    app.SetSettings(settings);
    QVERIFY(app.SaveSettings());
    QCOMPARE(Layout(ReadFile(app.SettingsPath())), layout);
}

void AppLifecycleTest::historyRoundDaysStayWithinTheirBounds_data() {
    QTest::addColumn<QByteArray>("line"); // of [options]; empty: none
    QTest::addColumn<int>("days");
    QTest::newRow("none") << QByteArray() << 7;
    QTest::newRow("three") << QByteArray("history_round_days=3") << 3;
    QTest::newRow("none at all") << QByteArray("history_round_days=0") << 1;
    QTest::newRow("past the 5-minute points") << QByteArray("history_round_days=45") << 30;
    QTest::newRow("not a number") << QByteArray("history_round_days=week") << 7;
}

// How long the history keeps whole rounds is a line of the settings file, kept within the days
// the 5-minute points stand for, and written back as it was read.
void AppLifecycleTest::historyRoundDaysStayWithinTheirBounds() {
    QFETCH(QByteArray, line);
    QFETCH(int, days);
    QTemporaryDir dir;
    MemorySecretStore secrets;
    CRemoteApp app(dir.filePath("Kestrun.INI"), secrets);
    WriteFile(app.SettingsPath(), "[options]\n" + line + "\n");
    app.LoadSettings();
    QCOMPARE(app.GetSettings().watch.historyRoundDays, days);
    QVERIFY(app.SaveSettings());
    const QByteArray saved = ReadFile(app.SettingsPath());
    QCOMPARE(saved.contains("history_round_days=" + QByteArray::number(days)), !line.isEmpty());
}

void AppLifecycleTest::failedSaveIsToldOnceAfterTheWindowCloses() {
    QTemporaryDir dir;
    MemorySecretStore secrets;
    MessageBoxRecorder boxes;
    // A folder the save cannot make (a file stands in its place), whoever runs the test.
    WriteFile(dir.filePath("not-a-folder"), "x");
    QString path = dir.filePath("not-a-folder/Kestrun.INI");
    CRemoteApp app(path, secrets);
    Run(app, [](CRemoteDlg& dlg) { Remember(dlg, "10.0.0.8", 1, "pw"); });
    QCOMPARE(boxes.Texts(), QStringList{"Kestrun could not save its settings to " + path + "."});
    QVERIFY(!boxes.shown[0].mainWindowVisible);
}

void AppLifecycleTest::aSecretStoreThatIsNotThereIsToldInOneLine_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("storeThere");
    QTest::addColumn<QByteArrayList>("lines");

    const QByteArray remembered = "[servers]\n0=10.0.0.1:27960:Q3\n";
    QTest::newRow("a first run") << QByteArray() << false
                                 << QByteArrayList{"Kestrun: rcon passwords will not be "
                                                   "remembered: secret store unavailable"};
    QTest::newRow("remembered servers")
        << remembered << false
        << QByteArrayList{"Kestrun: remembered servers come without their passwords: secret "
                          "store unavailable"};
    QTest::newRow("a first run, the store there") << QByteArray() << true << QByteArrayList();
    QTest::newRow("remembered servers, the store there") << remembered << true << QByteArrayList();
}

// Without a secret service the program starts and works, and one line on standard error says so
// while the window is open, before any password is typed, whether or not a server is remembered;
// the save that then cannot file the typed password does not say it again.
void AppLifecycleTest::aSecretStoreThatIsNotThereIsToldInOneLine() {
    QFETCH(QByteArray, settings);
    QFETCH(bool, storeThere);
    QFETCH(QByteArrayList, lines);
    QTemporaryDir dir;
    MemorySecretStore secrets;
    secrets.SetFailing(!storeThere);
    MessageBoxRecorder boxes;
    CRemoteApp app(dir.filePath("Kestrun.INI"), secrets);
    if (!settings.isEmpty())
        WriteFile(app.SettingsPath(), settings);

    StandardErrorCapture standardError;
    Run(app, [&](CRemoteDlg& dlg) {
        if (lines.isEmpty())
            QTest::qWait(200); // the store's answer has come by then
        QTRY_COMPARE(standardError.KestrunLines(), lines);
        Remember(dlg, "10.0.0.2", 27960, "typed", 3);
    });
    QCOMPARE(standardError.KestrunLines(), lines);
    QVERIFY(ReadFile(app.SettingsPath()).contains("10.0.0.2:27960:Q3"));
    QCOMPARE(secrets.Entries().value("10.0.0.2:27960:Q3"), storeThere ? "typed" : QByteArray());
    QVERIFY(boxes.shown.isEmpty());
}

void AppLifecycleTest::closingDuringAnExchangeHidesSavesAndEnds_data() {
    QTest::addColumn<int>("way");
    QTest::newRow("close box") << int(Way::CloseBox);
    QTest::newRow("Ctrl+Q") << int(Way::Quit);
    QTest::newRow("end of the desktop session") << int(Way::SessionEnd);
}

// The window goes at once and the settings are written; the refresh that was waiting never goes on
// (no box for its missing reply), and the program ends once the exchange has timed out.
void AppLifecycleTest::closingDuringAnExchangeHidesSavesAndEnds() {
    QFETCH(int, way);
    ts::TestServer server(ts::demoConfig(ts::Game::Quake3));
    server.setFaults(ts::silence());
    QTemporaryDir dir;
    MemorySecretStore secrets;
    MessageBoxRecorder boxes;
    CRemoteApp app(dir.filePath("Kestrun.INI"), secrets);
    bool busy = false;
    Run(
        app,
        [&](CRemoteDlg& dlg) {
            SessionOf(dlg).SetReplyTimeout(1);
            SetTextOf(dlg, IDC_SERVER_ADDRESS,
                      "127.0.0.1:" + QByteArray::number(server.port()) + ":Q3:pw");
            SetTextOf(dlg, IDC_AUTO_UPDATE_SECONDS, "30");
            qobject_cast<QPushButton*>(Control(dlg, IDC_GET_STATS))->click();
            // Closed while the status request waits for its reply.
            QVERIFY(QTest::qWaitFor([&] { return !server.requests().empty(); }, 5000));
            busy = dlg.property("busy").toBool();
        },
        static_cast<Way>(way));
    QVERIFY(busy);
    QVERIFY(boxes.shown.isEmpty());
    QCOMPARE(fw::WaitCursorDepth(), 0);
    // The status request, and once more half-way through its one-second wait: the exchange runs to
    // its end on the worker.
    QCOMPARE(server.requests().size(), std::size_t(2));
    QCOMPARE(WithoutWindowLines(ReadFile(app.SettingsPath())),
             QByteArray("[options]\nauto_update_time=30\n"));
}

QTEST_MAIN(AppLifecycleTest)
#include "AppLifecycleTest.moc"
