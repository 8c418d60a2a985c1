// SPDX-License-Identifier: GPL-3.0-or-later
// Where the settings live: under the user's home unless a writable file sits beside the program,
// and a read-only one beside it seeds the user's file once.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "ProfileFile.h"
#include "SettingsLocation.h"

class SettingsLocationTest : public QObject {
    Q_OBJECT
private slots:
    void theRulesOnWhatIsThere_data();
    void theRulesOnWhatIsThere();
    void theUsersFileFollowsXdgConfigHome();
    void aSaveToAnotherFileKeepsEveryLineAndMakesItsFolder();
    void aWritableFileBesideTheProgramIsFound();
};

void SettingsLocationTest::theRulesOnWhatIsThere_data() {
    QTest::addColumn<bool>("portableExists");
    QTest::addColumn<bool>("portableWritable");
    QTest::addColumn<bool>("userExists");
    QTest::addColumn<QString>("readFrom");
    QTest::addColumn<QString>("writeTo");
    const QString portable = QStringLiteral("/opt/kestrun/Kestrun.INI");
    const QString user = QStringLiteral("/home/u/.config/kestrun/Kestrun.ini");
    QTest::newRow("installed, first run") << false << false << false << user << user;
    QTest::newRow("installed, later runs") << false << false << true << user << user;
    QTest::newRow("portable copy") << true << true << false << portable << portable;
    QTest::newRow("portable copy beside a user's file")
        << true << true << true << portable << portable;
    QTest::newRow("read-only beside the program, first run")
        << true << false << false << portable << user;
    QTest::newRow("read-only beside the program, later runs")
        << true << false << true << user << user;
}

void SettingsLocationTest::theRulesOnWhatIsThere() {
    QFETCH(bool, portableExists);
    QFETCH(bool, portableWritable);
    QFETCH(bool, userExists);
    QFETCH(QString, readFrom);
    QFETCH(QString, writeTo);
    const SettingsLocation location = ChooseSettingsLocation(
        QStringLiteral("/opt/kestrun/Kestrun.INI"), portableExists, portableWritable,
        QStringLiteral("/home/u/.config/kestrun/Kestrun.ini"), userExists);
    QCOMPARE(location.readFrom, readFrom);
    QCOMPARE(location.writeTo, writeTo);
}

void SettingsLocationTest::theUsersFileFollowsXdgConfigHome() {
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/tmp/elsewhere");
    QCOMPARE(UserSettingsPath(), QStringLiteral("/tmp/elsewhere/kestrun/Kestrun.ini"));
    // Unset, empty or relative: the default under the home, as the XDG rules have it.
    for (const char* value : {"", "relative/path"}) {
        qputenv("XDG_CONFIG_HOME", value);
        QCOMPARE(UserSettingsPath(),
                 QDir::homePath() + QStringLiteral("/.config/kestrun/Kestrun.ini"));
    }
    qunsetenv("XDG_CONFIG_HOME");
    QCOMPARE(UserSettingsPath(), QDir::homePath() + QStringLiteral("/.config/kestrun/Kestrun.ini"));
    if (!saved.isNull())
        qputenv("XDG_CONFIG_HOME", saved);
}

void SettingsLocationTest::aSaveToAnotherFileKeepsEveryLineAndMakesItsFolder() {
    QTemporaryDir dir;
    const QString portable = dir.filePath(QStringLiteral("Kestrun.INI"));
    QFile seed(portable);
    QVERIFY(seed.open(QIODevice::WriteOnly));
    seed.write("[servers]\r\n0=10.0.0.1:27960:Q3\r\n[mine]\r\nkept=yes\r\n");
    seed.close();
    const QString user = dir.filePath(QStringLiteral("config/kestrun/Kestrun.ini"));

    ProfileFile file(portable, user);
    QCOMPARE(file.Path(), user);
    file.WriteString("options", "auto_update_time", "15");
    QVERIFY(file.Commit());

    QFile written(user);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(),
             QByteArray("[servers]\r\n0=10.0.0.1:27960:Q3\r\n[mine]\r\nkept=yes\r\n"
                        "\r\n[options]\r\nauto_update_time=15\r\n"));
    QVERIFY(seed.open(QIODevice::ReadOnly));
    QCOMPARE(seed.readAll(),
             QByteArray("[servers]\r\n0=10.0.0.1:27960:Q3\r\n[mine]\r\nkept=yes\r\n"));
}

void SettingsLocationTest::aWritableFileBesideTheProgramIsFound() {
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("Kestrun"));
    QCOMPARE(FindSettingsLocation(program).writeTo, UserSettingsPath());
    QFile beside(dir.filePath(QStringLiteral("Kestrun.INI")));
    QVERIFY(beside.open(QIODevice::WriteOnly));
    beside.close();
    QCOMPARE(FindSettingsLocation(program).readFrom, beside.fileName());
    QCOMPARE(FindSettingsLocation(program).writeTo, beside.fileName());
}

QTEST_GUILESS_MAIN(SettingsLocationTest)
#include "SettingsLocationTest.moc"
