// SPDX-License-Identifier: GPL-3.0-or-later
// The window's place and its lists' column widths in the settings file's options section.
#include "WindowStateFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "TestFiles.h"

class WindowStateFileTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void roundTripKeepsTheOtherLines();
    void unknownPartsAreNotWritten();
    void unreadableKeysReadAsUnknown_data();
    void unreadableKeysReadAsUnknown();

private:
    QTemporaryDir m_dir;
    QString m_path;
};

void WindowStateFileTest::init() {
    m_path = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) +
                            QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".INI"));
    QFile::remove(m_path);
}

void WindowStateFileTest::roundTripKeepsTheOtherLines() {
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[servers]\r\n0=a.example.net:27500:QW\r\n[options]\r\nauto_update_time=20\r\n");
    file.close();
    ProfileFile profile(m_path);
    WindowState state;
    state.geometry = QRect(-1200, 40, 900, 700); // on a screen left of the first
    state.maximized = true;
    state.serverInfosColumns = {120, 183};
    state.playersColumns = {155, 45, 60};

    SaveWindowState(profile, state);
    QVERIFY(profile.Commit());

    QCOMPARE(ReadBytes(m_path), QByteArray("[servers]\r\n0=a.example.net:27500:QW\r\n"
                                           "[options]\r\nauto_update_time=20\r\n"
                                           "window_geometry=-1200,40,900,700\r\n"
                                           "window_maximized=1\r\n"
                                           "server_infos_columns=120,183\r\n"
                                           "players_columns=155,45,60\r\n"));
    WindowState read = LoadWindowState(ProfileFile(m_path));
    QCOMPARE(read.geometry, state.geometry);
    QCOMPARE(read.maximized, true);
    QCOMPARE(read.serverInfosColumns, state.serverInfosColumns);
    QCOMPARE(read.playersColumns, state.playersColumns);
    QCOMPARE(profile.GetInt("options", "auto_update_time", 0), 20);
}

// A window that never showed its lists has nothing to say about them; the file keeps what an
// earlier run wrote.
void WindowStateFileTest::unknownPartsAreNotWritten() {
    ProfileFile profile(m_path);
    WindowState earlier;
    earlier.geometry = QRect(10, 20, 800, 600);
    earlier.playersColumns = {100, 50, 50};
    SaveWindowState(profile, earlier);
    QVERIFY(profile.Commit());

    ProfileFile again(m_path);
    SaveWindowState(again, WindowState{});
    QVERIFY(again.Commit());

    WindowState read = LoadWindowState(ProfileFile(m_path));
    QCOMPARE(read.geometry, earlier.geometry);
    QCOMPARE(read.playersColumns, earlier.playersColumns);
    QVERIFY(read.serverInfosColumns.isEmpty());
}

void WindowStateFileTest::unreadableKeysReadAsUnknown_data() {
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QList<int>>("players");
    QTest::newRow("none") << QByteArray() << QRect() << QList<int>();
    QTest::newRow("spaced") << QByteArray("window_geometry = 1, 2, 300, 400\r\n"
                                          "players_columns = 150 ,40,40\r\n")
                            << QRect(1, 2, 300, 400) << QList<int>{150, 40, 40};
    QTest::newRow("three numbers")
        << QByteArray("window_geometry=1,2,300\r\n") << QRect() << QList<int>();
    QTest::newRow("no size") << QByteArray("window_geometry=1,2,0,400\r\n") << QRect()
                             << QList<int>();
    QTest::newRow("words") << QByteArray("window_geometry=left,top,300,400\r\n"
                                         "players_columns=wide,40,40\r\n")
                           << QRect() << QList<int>();
    QTest::newRow("zero width") << QByteArray("players_columns=150,0,40\r\n") << QRect()
                                << QList<int>();
    QTest::newRow("beyond any screen")
        << QByteArray("window_geometry=1,2,99999999999,400\r\n") << QRect() << QList<int>();
}

void WindowStateFileTest::unreadableKeysReadAsUnknown() {
    QFETCH(QByteArray, options);
    QFETCH(QRect, geometry);
    QFETCH(QList<int>, players);
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[options]\r\n" + options);
    file.close();

    WindowState read = LoadWindowState(ProfileFile(m_path));
    QCOMPARE(read.geometry, geometry);
    QCOMPARE(read.playersColumns, players);
    QCOMPARE(read.maximized, false);
}

QTEST_GUILESS_MAIN(WindowStateFileTest)
#include "WindowStateFileTest.moc"
