// SPDX-License-Identifier: GPL-3.0-or-later
// "Say..." and "Send Command..." on the Servers tab: the command goes to each chosen server once
// after the operator agrees and never without, each server's result and reply line in the summary,
// each exchange in that server's own log without its password, and each server's rate kept.
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "ModalAnswers.h"
#include "RconRequests.h"
#include "WindowFixture.h"
#include "kestrun/core/Administration.h"
#include "kestrun/core/CommandLog.h"
#include "kestrun/testserver/TestServer.h"
#include "resources/resource.h"
#include "views/ReportView.h"

namespace ts = kestrun::testserver;
using namespace std::chrono_literals;

namespace {

constexpr int kSendLimitMs = 20000;
const std::string kSay = "say Restart in 5 minutes";

QByteArray Entry(const ts::TestServer& server, const char* type) {
    return "127.0.0.1:" + QByteArray::number(server.port()) + ':' + type;
}

ts::Config Answering(ts::Game game, const std::string& password) {
    ts::Config config = ts::demoConfig(game);
    config.rconPassword = password;
    config.consoleReplies[kSay] = "console: Restart in 5 minutes\n";
    return config;
}

// The rows of every summary open, server to result.
struct SummaryRow {
    QString server;
    QString result;
    QString reply;
};
QList<SummaryRow> SummaryRows(const WindowFixture& window) {
    QList<SummaryRow> rows;
    for (QDialog* summary : window.dlg->findChildren<QDialog*>(QStringLiteral("sendSummary"))) {
        auto* tree = summary->findChild<QTreeWidget*>(QStringLiteral("sendResults"));
        for (int i = 0; tree != nullptr && i < tree->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = tree->topLevelItem(i);
            rows.append({item->text(0), item->text(1), item->text(2)});
        }
    }
    return rows;
}

bool EveryResultIn(const WindowFixture& window, int expected) {
    return QTest::qWaitFor(
        [&] {
            const QList<SummaryRow> rows = SummaryRows(window);
            return rows.size() == expected &&
                   std::none_of(rows.begin(), rows.end(), [](const SummaryRow& row) {
                       return row.result == QStringLiteral("sending");
                   });
        },
        kSendLimitMs);
}

QString ResultOf(const WindowFixture& window, const QString& server) {
    for (const SummaryRow& row : SummaryRows(window)) {
        if (row.server == server)
            return row.result;
    }
    return QStringLiteral("(no row)");
}

QByteArray LogOf(const ts::TestServer& server, kestrun::core::GameType type) {
    QFile file(kestrun::core::commandLogFile(kestrun::core::commandLogFolder(),
                                             {"127.0.0.1", server.port(), type}));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fills the send dialog: the text, and the password for servers without one.
DialogAnswer Typing(const QString& text, const QString& password = {}) {
    return DialogAnswer([text, password](QDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("sendText"))->setText(text);
        dialog.findChild<QLineEdit*>(QStringLiteral("sendPassword"))->setText(password);
        dialog.accept();
    });
}

} // namespace

class SendToManyTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void eachServerAnswersRefusesOrStaysSilent_data();
    void eachServerAnswersRefusesOrStaysSilent();
    void theSelectionElseTheRowsShownHearIt_data();
    void theSelectionElseTheRowsShownHearIt();
    void nothingGoesWithoutYes_data();
    void nothingGoesWithoutYes();
    void theDialogsPasswordIsForServersWithoutOne_data();
    void theDialogsPasswordIsForServersWithoutOne();
    void sendsInARowKeepAQuake3ServersRate();
    void theWindowsOwnRequestsCountAgainstTheRate();
    void sendsCountAgainstTheWindowsOwnRate();

private:
    QTemporaryDir state_;
};

void SendToManyTest::initTestCase() {
    QVERIFY(state_.isValid());
    qputenv("XDG_STATE_HOME", state_.path().toLocal8Bit());
}

// Three servers of one game: one answers, one has another password, one answers nothing.
void SendToManyTest::eachServerAnswersRefusesOrStaysSilent_data() {
    QTest::addColumn<ts::Game>("game");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QString>("wrongPassword"); // what the server with another password did
    QTest::newRow("QuakeWorld") << ts::Game::QuakeWorld << QByteArray("QW")
                                << QStringLiteral("refused the password");
    QTest::newRow("Quake 2") << ts::Game::Quake2 << QByteArray("Q2")
                             << QStringLiteral("refused the password");
    QTest::newRow("Quake 3") << ts::Game::Quake3 << QByteArray("Q3")
                             << QStringLiteral("refused the password");
    // DarkPlaces says nothing to a wrong password.
    QTest::newRow("DarkPlaces") << ts::Game::DarkPlaces << QByteArray("DP")
                                << QStringLiteral("no answer");
}

void SendToManyTest::eachServerAnswersRefusesOrStaysSilent() {
    QFETCH(ts::Game, game);
    QFETCH(QByteArray, code);
    QFETCH(QString, wrongPassword);
    ts::TestServer answering(Answering(game, kTestPassword));
    ts::TestServer refusing(Answering(game, "another"));
    ts::TestServer silent(Answering(game, kTestPassword));
    silent.setFaults(ts::silence());
    WindowFixture window;
    window.settings.watch.servers = {
        {Entry(answering, code), QStringLiteral("Answering"), {}, kTestPassword},
        {Entry(refusing, code), QStringLiteral("Refusing"), {}, kTestPassword},
        {Entry(silent, code), QStringLiteral("Silent"), {}, kTestPassword}};
    window.settings.watch.interval = 3600;
    window.Open();
    QVERIFY(window.Enabled(IDC_SERVERS_SAY));

    DialogAnswer typed = Typing(QStringLiteral("Restart in 5 minutes"));
    window.boxes.answer = QStringLiteral("Send");
    window.Click(IDC_SERVERS_SAY);
    QCOMPARE(typed.opened, 1);
    QCOMPARE(window.boxes.shown.size(), 1);
    QCOMPARE(window.boxes.shown[0].text,
             QStringLiteral("Send “say Restart in 5 minutes” to 3 servers?"));
    for (const char* name : {"Answering", "Refusing", "Silent"})
        QVERIFY2(window.boxes.shown[0].details.contains(QLatin1String(name)),
                 qPrintable(window.boxes.shown[0].details));

    QVERIFY(EveryResultIn(window, 3));
    const auto shown = [&](const char* name, const ts::TestServer& server) {
        return QStringLiteral("%1 (127.0.0.1:%2)").arg(QLatin1String(name)).arg(server.port());
    };
    QCOMPARE(ResultOf(window, shown("Answering", answering)), QStringLiteral("answered"));
    QCOMPARE(ResultOf(window, shown("Refusing", refusing)), wrongPassword);
    QCOMPARE(ResultOf(window, shown("Silent", silent)), QStringLiteral("no answer"));
    QCOMPARE(SummaryRows(window).front().reply, QStringLiteral("console: Restart in 5 minutes"));
    for (const ts::TestServer* server : {&answering, &refusing, &silent})
        QCOMPARE(SentCount(*server, game, kSay), 1);

    const auto type = kestrun::core::gameTypeFromSettingsCode(code.toStdString());
    for (const ts::TestServer* server : {&answering, &refusing, &silent}) {
        const QByteArray log = LogOf(*server, type);
        QVERIFY2(log.contains(kSay.c_str()), log.constData());
        QVERIFY2(!log.contains(kTestPassword), log.constData());
    }
    QVERIFY(LogOf(answering, type).contains("console: Restart in 5 minutes"));
}

// Selected rows hear it; with none selected, the rows the filter and the group show; the dialog
// says which.
void SendToManyTest::theSelectionElseTheRowsShownHearIt_data() {
    QTest::addColumn<QString>("selected"); // a server's name, or none
    QTest::addColumn<QString>("group");    // the group chosen in the filter, or all
    QTest::addColumn<QString>("filter");   // the filter's text
    QTest::addColumn<QStringList>("hearing");
    QTest::addColumn<QString>("towards");
    QTest::newRow("one selected, group shown")
        << QStringLiteral("Beta") << QStringLiteral("EU") << QString() << QStringList{"Beta"}
        << QStringLiteral("To the selected server.");
    QTest::newRow("none selected, all groups")
        << QString() << QString() << QString() << QStringList{"Alpha", "Beta", "Gamma"}
        << QStringLiteral("To the 3 servers watched (none selected).");
    QTest::newRow("none selected, a group")
        << QString() << QStringLiteral("EU") << QString() << QStringList{"Alpha", "Beta"}
        << QStringLiteral("To the 2 servers of the group “EU”.");
    QTest::newRow("none selected, a filter")
        << QString() << QString() << QStringLiteral("mma") << QStringList{"Gamma"}
        << QStringLiteral("To the server the filter shows.");
}

void SendToManyTest::theSelectionElseTheRowsShownHearIt() {
    QFETCH(QString, selected);
    QFETCH(QString, group);
    QFETCH(QString, filter);
    QFETCH(QStringList, hearing);
    QFETCH(QString, towards);
    ts::TestServer alpha(Answering(ts::Game::Quake3, kTestPassword));
    ts::TestServer beta(Answering(ts::Game::Quake3, kTestPassword));
    ts::TestServer gamma(Answering(ts::Game::Quake3, kTestPassword));
    const std::pair<QString, const ts::TestServer*> servers[] = {{QStringLiteral("Alpha"), &alpha},
                                                                 {QStringLiteral("Beta"), &beta},
                                                                 {QStringLiteral("Gamma"), &gamma}};
    WindowFixture window;
    window.settings.watch.servers = {
        {Entry(alpha, "Q3"), QStringLiteral("Alpha"), QStringLiteral("EU"), kTestPassword},
        {Entry(beta, "Q3"), QStringLiteral("Beta"), QStringLiteral("EU"), kTestPassword},
        {Entry(gamma, "Q3"), QStringLiteral("Gamma"), {}, kTestPassword}};
    window.settings.watch.interval = 3600;
    window.Open();
    auto* groups = window.Find<QComboBox>(IDC_SERVERS_GROUP);
    if (!group.isEmpty())
        groups->setCurrentIndex(groups->findText(group));
    window.SetText(IDC_SERVERS_FILTER, filter.toLatin1());
    ReportView* list = window.List(IDC_SERVERS_LIST);
    if (!selected.isEmpty()) {
        const int row =
            static_cast<int>(window.Column(IDC_SERVERS_LIST, 0).indexOf(selected.toLatin1()));
        QVERIFY(row >= 0);
        list->selectionModel()->select(list->model()->index(row, 0),
                                       QItemSelectionModel::ClearAndSelect |
                                           QItemSelectionModel::Rows);
    }
    QString said;
    DialogAnswer typed([&](QDialog& dialog) {
        said = dialog.findChild<QLabel*>(QStringLiteral("sendTowards"))->text();
        dialog.findChild<QLineEdit*>(QStringLiteral("sendText"))->setText(QStringLiteral("Hi"));
        dialog.accept();
    });
    window.boxes.answer = QStringLiteral("Send");
    window.Click(IDC_SERVERS_SAY);
    QCOMPARE(said, towards);
    QVERIFY(EveryResultIn(window, static_cast<int>(hearing.size())));
    for (const auto& [name, server] : servers)
        QCOMPARE(SentCount(*server, ts::Game::Quake3, "say Hi"), hearing.contains(name) ? 1 : 0);

    // Nothing shown, nothing to send to.
    window.SetText(IDC_SERVERS_FILTER, "no such server");
    list->selectionModel()->clearSelection();
    QVERIFY(!window.Enabled(IDC_SERVERS_SAY));
    QVERIFY(!window.Enabled(IDC_SERVERS_SEND));
}

// Cancelled in the dialog, "Cancel" to the question, or a say the core refuses to compose: no
// server hears of it.
void SendToManyTest::nothingGoesWithoutYes_data() {
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("dialogAccepted");
    QTest::addColumn<QString>("box"); // the one box shown, or none
    QTest::newRow("the dialog cancelled")
        << QByteArray(IDC_SERVERS_SEND) << QStringLiteral("map q3dm1") << false << QString();
    QTest::newRow("the question answered Cancel")
        << QByteArray(IDC_SERVERS_SEND) << QStringLiteral("map q3dm1") << true
        << QStringLiteral("Send “map q3dm1” to 2 servers?");
    QTest::newRow("a say with a second command in it")
        << QByteArray(IDC_SERVERS_SAY) << QStringLiteral("hi; map q3dm1") << true
        << QString::fromStdString(
               kestrun::core::sayCommand("hi; map q3dm1", kestrun::core::GameType::Quake3).refusal);
}

void SendToManyTest::nothingGoesWithoutYes() {
    QFETCH(QByteArray, button);
    QFETCH(QString, text);
    QFETCH(bool, dialogAccepted);
    QFETCH(QString, box);
    QVERIFY(box.isNull() || !box.isEmpty());
    ts::TestServer one(Answering(ts::Game::Quake3, kTestPassword));
    ts::TestServer two(Answering(ts::Game::Quake3, kTestPassword));
    WindowFixture window;
    window.settings.watch.servers = {{Entry(one, "Q3"), {}, {}, kTestPassword},
                                     {Entry(two, "Q3"), {}, {}, kTestPassword}};
    window.settings.watch.interval = 3600;
    window.Open();
    DialogAnswer typed([&](QDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("sendText"))->setText(text);
        if (dialogAccepted)
            dialog.accept();
        else
            dialog.reject();
    });
    window.boxes.answer = QStringLiteral("Cancel");
    window.Click(button.constData());
    QCOMPARE(window.boxes.Texts(), box.isNull() ? QStringList() : QStringList{box});
    QTest::qWait(500); // what would have gone has had its time
    for (const ts::TestServer* server : {&one, &two}) {
        const std::vector<std::string> requests = WithoutChallenges(server->requests());
        QVERIFY(std::none_of(requests.begin(), requests.end(), [](const std::string& request) {
            return request.starts_with("\xff\xff\xff\xffrcon ");
        }));
    }
    QVERIFY(SummaryRows(window).isEmpty());
}

// A server watched without a password gets the dialog's, and nothing when it is left empty.
void SendToManyTest::theDialogsPasswordIsForServersWithoutOne_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("received");
    QTest::newRow("typed") << QString::fromLatin1(kTestPassword) << QStringLiteral("answered") << 1;
    QTest::newRow("left empty") << QString() << QStringLiteral("no password") << 0;
}

void SendToManyTest::theDialogsPasswordIsForServersWithoutOne() {
    QFETCH(QString, typed);
    QFETCH(QString, result);
    QFETCH(int, received);
    ts::TestServer with(Answering(ts::Game::Quake3, kTestPassword));
    ts::TestServer without(Answering(ts::Game::Quake3, kTestPassword));
    WindowFixture window;
    window.settings.watch.servers = {{Entry(with, "Q3"), QStringLiteral("With"), {}, kTestPassword},
                                     {Entry(without, "Q3"), QStringLiteral("Without"), {}, {}}};
    window.settings.watch.interval = 3600;
    window.Open();
    bool passwordShown = false;
    DialogAnswer answer([&](QDialog& dialog) {
        auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("sendPassword"));
        passwordShown = !password->isHidden();
        dialog.findChild<QLineEdit*>(QStringLiteral("sendText"))->setText(QStringLiteral("Hello"));
        password->setText(typed);
        dialog.accept();
    });
    window.boxes.answer = QStringLiteral("Send");
    window.Click(IDC_SERVERS_SAY);
    QVERIFY(passwordShown);
    QVERIFY(EveryResultIn(window, 2));
    QCOMPARE(ResultOf(window, QStringLiteral("With (127.0.0.1:%1)").arg(with.port())),
             QStringLiteral("answered"));
    QCOMPARE(ResultOf(window, QStringLiteral("Without (127.0.0.1:%1)").arg(without.port())),
             result);
    QCOMPARE(SentCount(without, ts::Game::Quake3, "say Hello"), received);
    QVERIFY(!LogOf(without, kestrun::core::GameType::Quake3).contains(kTestPassword));
}

// ioquake3 drops what finds its bucket full: sends one after the other, as fast as the operator
// can agree to them, must each wait their turn, so that every one of them is answered.
void SendToManyTest::sendsInARowKeepAQuake3ServersRate() {
    constexpr int kSends = 12; // more than the bucket holds
    ts::Config config = Answering(ts::Game::Quake3, kTestPassword);
    config.quake3Burst = 10;
    config.quake3Leak = 1000ms;
    ts::TestServer server(config);
    WindowFixture window;
    window.settings.watch.servers = {{Entry(server, "Q3"), {}, {}, kTestPassword}};
    window.settings.watch.interval = 3600;
    window.Open();
    DialogAnswer typed = Typing(QStringLiteral("Restart in 5 minutes"));
    window.boxes.answer = QStringLiteral("Send");
    for (int i = 0; i < kSends; ++i)
        window.Click(IDC_SERVERS_SAY);
    QCOMPARE(typed.opened, kSends);
    QVERIFY(EveryResultIn(window, kSends));
    QStringList results;
    for (const SummaryRow& row : SummaryRows(window))
        results << row.result;
    QCOMPARE(results, QStringList(kSends, QStringLiteral("answered")));
    QCOMPARE(SentCount(server, ts::Game::Quake3, kSay), kSends);
}

// The main view asks the server as often as its own share of the bucket allows; sends from the
// Servers tab right after must wait for what those requests took.
void SendToManyTest::theWindowsOwnRequestsCountAgainstTheRate() {
    constexpr int kRefreshes = 8; // what the window's own pacing lets go at once
    constexpr int kSends = 3;
    ts::Config config = Answering(ts::Game::Quake3, kTestPassword);
    config.quake3Burst = 10;
    config.quake3Leak = 1000ms;
    ts::TestServer server(config);
    const QByteArray entry = Entry(server, "Q3");
    WindowFixture window;
    window.settings.watch.servers = {{entry, {}, {}, kTestPassword}};
    window.settings.watch.interval = 3600;
    window.Open({entry + ':' + kTestPassword});
    for (int i = 0; i < kRefreshes; ++i)
        window.Click(IDC_GET_STATS);
    DialogAnswer typed = Typing(QStringLiteral("Restart in 5 minutes"));
    window.boxes.answer = QStringLiteral("Send");
    for (int i = 0; i < kSends; ++i)
        window.Click(IDC_SERVERS_SAY);
    QVERIFY(EveryResultIn(window, kSends));
    QStringList results;
    for (const SummaryRow& row : SummaryRows(window))
        results << row.result;
    QCOMPARE(results, QStringList(kSends, QStringLiteral("answered")));
}

// And the other way: the main view's refreshes right after sends wait for what the sends took.
void SendToManyTest::sendsCountAgainstTheWindowsOwnRate() {
    constexpr int kSends = 8;     // what the sending's pacing lets go at once
    constexpr int kRefreshes = 5; // more than the bucket has room for after the sends
    ts::Config config = Answering(ts::Game::Quake3, kTestPassword);
    config.quake3Burst = 10;
    config.quake3Leak = 1000ms;
    ts::TestServer server(config);
    const QByteArray entry = Entry(server, "Q3");
    WindowFixture window;
    window.settings.watch.servers = {{entry, {}, {}, kTestPassword}};
    window.settings.watch.interval = 3600;
    window.Open({entry + ':' + kTestPassword});
    DialogAnswer typed = Typing(QStringLiteral("Restart in 5 minutes"));
    window.boxes.answer = QStringLiteral("Send");
    for (int i = 0; i < kSends; ++i)
        window.Click(IDC_SERVERS_SAY);
    QVERIFY(EveryResultIn(window, kSends));
    for (int i = 0; i < kRefreshes; ++i) {
        window.Click(IDC_GET_STATS);
        QCOMPARE(window.Text(IDC_STATUS), QByteArray("Ready."));
    }
}

QTEST_MAIN(SendToManyTest)
#include "SendToManyTest.moc"
