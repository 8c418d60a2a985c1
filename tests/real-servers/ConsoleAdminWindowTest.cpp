// SPDX-License-Identifier: GPL-3.0-or-later
// The window's say field, Tab completion and command log against a real OpenArena server.
#include <memory>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include "RealServer.h"
#include "WindowFixture.h"
#include "resources/resource.h"

using namespace kestrun::realservers;

namespace {

void Open(WindowFixture& window, const RealServer& server) {
    window.Open({"127.0.0.1:" + QByteArray::number(server.port()) + ":Q3:" + kRconPassword}, {}, 15,
                2);
}

QByteArray Log(const WindowFixture& window, const RealServer& server) {
    QFile file(
        window.dir.filePath(QStringLiteral("state/kestrun/127.0.0.1_%1.log").arg(server.port())));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no log)");
}

} // namespace

class ConsoleAdminWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void sayReachesTheServerAndTheLog();
    void tabCompletesAVariableFromTheServersList();

private:
    std::unique_ptr<RealServer> server_;
};

void ConsoleAdminWindowTest::initTestCase() {
    server_ = std::make_unique<RealServer>(Game::OpenArena);
    server_->WaitUntilReady();
    QVERIFY2(server_->Ready(), server_->Problem().c_str());
}

void ConsoleAdminWindowTest::cleanupTestCase() {
    server_.reset();
}

void ConsoleAdminWindowTest::sayReachesTheServerAndTheLog() {
    WindowFixture window;
    Open(window, *server_);
    window.Type(IDC_SAY, "kestrun says hello");
    server_->Pace(2); // the say, then the refresh
    QTest::keyClick(window.Widget(IDC_SAY), Qt::Key_Return);
    window.WaitIdle();
    server_->ClickEnded();
    QVERIFY(window.boxes.shown.isEmpty());
    // The server's console prints what it broadcasts.
    QTRY_VERIFY_WITH_TIMEOUT(
        QByteArray::fromStdString(server_->LogTail(200)).contains("kestrun says hello"), 5000);
    const QByteArray log = Log(window, *server_);
    QVERIFY2(log.contains(" say kestrun says hello\n"), log.constData());
    QVERIFY2(!log.contains(kRconPassword), log.constData());
    QCOMPARE(window.CommandItems().value(0), QByteArray("say kestrun says hello"));
}

void ConsoleAdminWindowTest::tabCompletesAVariableFromTheServersList() {
    WindowFixture window;
    Open(window, *server_);
    window.Type(IDC_RCON_COMMAND, "sv_hostn");
    server_->Pace(2); // cvarlist, cmdlist
    QTest::keyClick(window.Find<QComboBox>(IDC_RCON_COMMAND)->lineEdit(), Qt::Key_Tab);
    QTRY_COMPARE_WITH_TIMEOUT(window.Text(IDC_RCON_COMMAND), QByteArray("sv_hostname"), 10000);
    window.WaitIdle();
    server_->ClickEnded();
    // A command from its command list too, without asking again.
    window.Type(IDC_RCON_COMMAND, "map_resta");
    QTest::keyClick(window.Find<QComboBox>(IDC_RCON_COMMAND)->lineEdit(), Qt::Key_Tab);
    QCOMPARE(window.Text(IDC_RCON_COMMAND), QByteArray("map_restart"));
    QVERIFY(window.boxes.shown.isEmpty());
    const QByteArray log = Log(window, *server_);
    QVERIFY2(log.contains(" cvarlist\n") && log.contains(" cmdlist\n"), log.constData());
    QVERIFY2(!log.contains(kRconPassword), log.constData());
}

QTEST_MAIN(ConsoleAdminWindowTest)
#include "ConsoleAdminWindowTest.moc"
