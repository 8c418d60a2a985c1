// The program's whole run: settings read at start, the window, settings written at the end.
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "CRemoteApp.h"
#include "CRemoteDlg.h"
#include "MessageBoxRecorder.h"
#include "ModalAnswers.h"
#include "SecretStore.h"
#include "framework/ComboBox.h"
#include "framework/ReportList.h"
#include "framework/WaitCursor.h"
#include "kestrun/testserver/TestServer.h"
#include "resource.h"

namespace ts = kestrun::testserver;

namespace {

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The settings file without the lines that tell where the window was, which every run writes.
QByteArray WithoutWindowLines(QByteArray file) {
    static const QRegularExpression window(
        "^(window_geometry|window_maximized|server_infos_columns|players_columns)=[^\n]*\n",
        QRegularExpression::MultilineOption);
    return QString::fromLatin1(file).remove(window).toLatin1();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

enum class Way { CloseBox, Escape, SessionEnd };

// Runs the program as main() does, doing `work` in the open window and then closing it the way
// given: the close box, Escape, or the quit that the desktop's session manager sends at its end.
void Run(CRemoteApp& app, const std::function<void(CRemoteDlg&)>& work, Way way = Way::CloseBox) {
    DialogAnswer answer([&](fw::Dialog& open) {
        auto* dlg = qobject_cast<CRemoteDlg*>(&open);
        QVERIFY(dlg != nullptr && dlg == app.MainWindow());
        work(*dlg);
        if (way == Way::CloseBox) {
            dlg->close();
        } else if (way == Way::Escape) {
            QTest::keyClick(dlg, Qt::Key_Escape);
        } else {
            QEvent quit(QEvent::Quit);
            QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
        }
        QVERIFY(!dlg->isVisible()); // at once, whatever it was doing
    });
    QVERIFY(!app.InitInstance());
    QCOMPARE(answer.opened, 1);
}

void Remember(CRemoteDlg& dlg, const QByteArray& address, int port, const QByteArray& password,
              int type = 2) {
    dlg.m_strAddress = address;
    dlg.m_strPassword = password;
    dlg.m_session.Server().set_udp_port(static_cast<unsigned short>(port));
    dlg.m_session.Server().set_type(type);
    dlg.RememberServer();
}

} // namespace

class AppLifecycleTest : public QObject {
    Q_OBJECT
private slots:
    void settingsFileSitsBesideTheExecutable();
    void firstRunWritesOnlyTheInterval();
    void windowsWrittenFileIsReadAndKeptInPlace();
    void passwordsLiveInTheSecretStoreAcrossRestarts_data();
    void passwordsLiveInTheSecretStoreAcrossRestarts();
    void everyWayOutWritesTheSession_data();
    void everyWayOutWritesTheSession();
    void windowComesBackAsItWasLeft_data();
    void windowComesBackAsItWasLeft();
    void failedSaveIsToldOnceAfterTheWindowCloses();
    void closingDuringAnExchangeHidesSavesAndEnds_data();
    void closingDuringAnExchangeHidesSavesAndEnds();
};

void AppLifecycleTest::settingsFileSitsBesideTheExecutable() {
    QCOMPARE(CRemoteApp::SettingsPathFor("/opt/kestrun/bin/Kestrun"),
             QStringLiteral("/opt/kestrun/bin/Kestrun.INI"));
    QCOMPARE(CRemoteApp::SettingsPathFor("C:/Tools/Kestrun.exe"),
             QStringLiteral("C:/Tools/Kestrun.INI"));
}

void AppLifecycleTest::firstRunWritesOnlyTheInterval() {
    QTemporaryDir dir;
    MemorySecretStore secrets;
    MessageBoxRecorder boxes;
    CRemoteApp app(dir.filePath("Kestrun.INI"), secrets);
    Run(app, [](CRemoteDlg& dlg) {
        QVERIFY(dlg.IsDlgButtonChecked(IDC_TYPE_AUTO));
        QCOMPARE(dlg.GetDlgItemText(IDC_AUTO_UPDATE_SECONDS), QByteArray("15"));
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
        for (int i = 0; i < dlg.m_addressBox->GetCount(); ++i)
            seen << dlg.m_addressBox->GetLBText(i);
        QCOMPARE(dlg.GetDlgItemText(IDC_AUTO_UPDATE_SECONDS), QByteArray("30"));
        QCOMPARE(dlg.GetDlgItemText(IDC_RCON_COMMAND), QByteArray("status"));
        QCOMPARE(dlg.GetDlgItemText(IDC_RCON_PASSWORD), QByteArray("legacy"));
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
    QTest::addColumn<int>("button");
    QTest::newRow("Quake 2 on IPv4")
        << QByteArray("127.0.0.1") << 27910 << 2 << QByteArray("127.0.0.1:27910:Q2") << IDC_TYPE_Q2;
    QTest::newRow("DarkPlaces on IPv6")
        << QByteArray("::1") << 26000 << 4 << QByteArray("[::1]:26000:DP") << IDC_TYPE_DP;
}

void AppLifecycleTest::passwordsLiveInTheSecretStoreAcrossRestarts() {
    QFETCH(QByteArray, address);
    QFETCH(int, port);
    QFETCH(int, type);
    QFETCH(QByteArray, stored);
    QFETCH(int, button);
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
            QCOMPARE(dlg.GetDlgItemText(IDC_SERVER_ADDRESS), address);
            QCOMPARE(dlg.GetDlgItemText(IDC_PORT), QByteArray::number(port));
            QCOMPARE(dlg.GetDlgItemText(IDC_RCON_PASSWORD), QByteArray("s3cr:t"));
            QVERIFY(dlg.IsDlgButtonChecked(button));
        });
    }
}

void AppLifecycleTest::everyWayOutWritesTheSession_data() {
    QTest::addColumn<int>("way");
    QTest::newRow("close box") << int(Way::CloseBox);
    QTest::newRow("Escape") << int(Way::Escape);
    QTest::newRow("end of the desktop session") << int(Way::SessionEnd);
}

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
            Remember(dlg, "new", 2, "pw");
            dlg.SetDlgItemText(IDC_AUTO_UPDATE_SECONDS, "99");
        },
        static_cast<Way>(way));
    QCOMPARE(WithoutWindowLines(ReadFile(app.SettingsPath())),
             QByteArray("[servers]\n0=new:2:Q2\n1=a:1:Q2\n[options]\nauto_update_time=99\n"));
    QCOMPARE(secrets.Entries().value("new:2:Q2"), QByteArray("pw"));
}

void AppLifecycleTest::windowComesBackAsItWasLeft_data() {
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<int>("way");
    QTest::newRow("close box") << false << int(Way::CloseBox);
    QTest::newRow("Escape") << false << int(Way::Escape);
    QTest::newRow("maximized") << true << int(Way::CloseBox);
}

// Its place and size (the normal ones when it was maximized) and the widths of the lists' columns
// go through the settings file, whichever way the window was left.
void AppLifecycleTest::windowComesBackAsItWasLeft() {
    QFETCH(bool, maximized);
    QFETCH(int, way);
    QTemporaryDir dir;
    MemorySecretStore secrets;
    MessageBoxRecorder boxes;
    QString path = dir.filePath("Kestrun.INI");
    QRect place;
    {
        CRemoteApp app(path, secrets);
        Run(
            app,
            [&](CRemoteDlg& dlg) {
                place = QRect(QPoint(3, 4), dlg.minimumSize() + QSize(17, 9));
                dlg.setGeometry(place);
                dlg.m_keyList->setColumnWidth(0, 140);
                dlg.m_playerList->setColumnWidth(0, 210);
                dlg.m_playerList->setColumnWidth(1, 70);
                if (maximized)
                    dlg.showMaximized();
            },
            static_cast<Way>(way));
    }
    QByteArray file = ReadFile(path);
    QVERIFY(file.contains("window_maximized=" + QByteArray(maximized ? "1" : "0")));
    {
        CRemoteApp app(path, secrets);
        Run(app, [&](CRemoteDlg& dlg) {
            QCOMPARE(dlg.isMaximized(), maximized);
            QCOMPARE(maximized ? dlg.normalGeometry() : dlg.geometry(), place);
            QCOMPARE(dlg.m_keyList->columnWidth(0), 140);
            QCOMPARE(dlg.m_playerList->columnWidth(0), 210);
            QCOMPARE(dlg.m_playerList->columnWidth(1), 70);
        });
    }
}

void AppLifecycleTest::failedSaveIsToldOnceAfterTheWindowCloses() {
    QTemporaryDir dir;
    MemorySecretStore secrets;
    MessageBoxRecorder boxes;
    QString path = dir.filePath("missing-folder/Kestrun.INI");
    CRemoteApp app(path, secrets);
    Run(app, [](CRemoteDlg& dlg) { Remember(dlg, "h", 1, "pw"); });
    QCOMPARE(boxes.Texts(), QStringList{"Kestrun could not save its settings to " + path + "."});
    QVERIFY(!boxes.shown[0].mainWindowVisible);
}

void AppLifecycleTest::closingDuringAnExchangeHidesSavesAndEnds_data() {
    QTest::addColumn<int>("way");
    QTest::newRow("close box") << int(Way::CloseBox);
    QTest::newRow("Escape") << int(Way::Escape);
}

// The window goes at once and the settings are written; the refresh that was waiting never goes on
// (no box for its missing reply), and the program ends once the exchange has timed out.
void AppLifecycleTest::closingDuringAnExchangeHidesSavesAndEnds() {
    QFETCH(int, way);
    ts::TestServer server(ts::demoConfig(ts::Game::Quake3));
    ts::Faults silent;
    silent.silent = true;
    server.setFaults(silent);
    QTemporaryDir dir;
    MemorySecretStore secrets;
    MessageBoxRecorder boxes;
    CRemoteApp app(dir.filePath("Kestrun.INI"), secrets);
    bool busy = false;
    Run(
        app,
        [&](CRemoteDlg& dlg) {
            dlg.m_session.SetReplyTimeout(1);
            dlg.SetDlgItemText(IDC_SERVER_ADDRESS,
                               "127.0.0.1:" + QByteArray::number(server.port()) + ":Q3:pw");
            dlg.SetDlgItemText(IDC_AUTO_UPDATE_SECONDS, "30");
            dlg.Item<QPushButton>(IDC_GET_STATS)->click();
            // Closed while the status request waits for its reply.
            QVERIFY(QTest::qWaitFor([&] { return !server.requests().empty(); }, 5000));
            busy = dlg.m_session.Busy();
        },
        static_cast<Way>(way));
    QVERIFY(busy);
    QVERIFY(boxes.shown.isEmpty());
    QCOMPARE(fw::WaitCursorDepth(), 0);
    QCOMPARE(server.requests().size(), std::size_t(1));
    QCOMPARE(WithoutWindowLines(ReadFile(app.SettingsPath())),
             QByteArray("[options]\nauto_update_time=30\n"));
}

QTEST_MAIN(AppLifecycleTest)
#include "AppLifecycleTest.moc"
