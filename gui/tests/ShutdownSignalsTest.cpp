// SPDX-License-Identifier: GPL-3.0-or-later
// The real program ended by a signal, as a logout (SIGTERM), Ctrl+C (SIGINT) or a closed terminal
// (SIGHUP) ends it: it goes through its closing save and exits normally.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

constexpr int kExitLimitMs = 20000;
constexpr int kHandlerLimitMs = 5000;

// Whether the process has a handler of its own for the signal (its SigCgt mask in /proc).
bool Catches(qint64 pid, int signal) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    }
    return false;
}

} // namespace

class ShutdownSignalsTest : public QObject {
    Q_OBJECT
private slots:
    void aSignalEndsTheProgramThroughItsSave_data();
    void aSignalEndsTheProgramThroughItsSave();
};

void ShutdownSignalsTest::aSignalEndsTheProgramThroughItsSave_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void ShutdownSignalsTest::aSignalEndsTheProgramThroughItsSave() {
    QFETCH(int, signal);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString settings = home.filePath(QStringLiteral("config/kestrun/Kestrun.ini"));
    QVERIFY(QDir().mkpath(QFileInfo(settings).absolutePath()));
    {
        QFile file(settings);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[servers]\n0=127.0.0.1:27960:Q3\n[watched]\n0=127.0.0.1:27960:Q3;Mine;Clan\n");
    }

    QProcess program;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // No secret store: the passwords' trouble is told on standard error and the rest goes on.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=/nonexistent"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(KESTRUN_PROGRAM), {});
    QVERIFY(program.waitForStarted());
    // Once it handles the signal; a program that never does gets it all the same, after a while.
    static_cast<void>(
        QTest::qWaitFor([&] { return Catches(program.processId(), signal); }, kHandlerLimitMs));

    ::kill(pid_t(program.processId()), signal);

    QVERIFY(program.waitForFinished(kExitLimitMs));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QFile file(settings);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    // What only the closing save writes, beside what the file held.
    QVERIFY2(saved.contains("\nwindow_geometry="), saved.constData());
    QVERIFY2(saved.contains("0=127.0.0.1:27960:Q3;Mine;Clan\n"), saved.constData());
}

QTEST_GUILESS_MAIN(ShutdownSignalsTest)
#include "ShutdownSignalsTest.moc"
