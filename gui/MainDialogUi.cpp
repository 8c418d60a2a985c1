// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainDialogUi.h"

#include <type_traits>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include "kestrun/core/GameType.h"
#include "resources/Resources.h"
#include "resources/resource.h"
#include "views/Console.h"
#include "views/FindBar.h"
#include "views/ReportView.h"
#include "views/ServersPanel.h"
#include "views/StepField.h"

namespace {

namespace core = kestrun::core;

// An object name for code and tests; an accessible name for a control whose label or text does not
// name it already.
template <typename Object>
Object* Named(Object* object, const char* objectName, const QString& accessibleName = {}) {
    // Actions get the ID_ names and controls the IDC_ names, so a menu entry and the button for
    // the same command can be told apart when looked up by name. Returning the object lets one
    // expression create, name and store it.
    object->setObjectName(QLatin1String(objectName));
    // The test is made at compile time because this also serves QAction, which is no widget and
    // has no setAccessibleName: with a plain "if" the call below would not compile for it.
    if constexpr (std::is_base_of_v<QWidget, Object>) {
        if (!accessibleName.isEmpty())
            object->setAccessibleName(accessibleName);
    }
    return object;
}

// A label that names `field` for the keyboard (its mnemonic) and for a screen reader.
QLabel* LabelFor(const QString& text, QWidget* field, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // The buddy has to exist already, so each field is created before its label.
    label->setBuddy(field);
    return label;
}

// An editable drop-down list as the histories need it: what is typed stays as typed, and Enter
// presses the window's default button (a completer would take the first Enter for itself).
QComboBox* HistoryBox(QWidget* parent) {
    auto* box = new QComboBox(parent);
    // This comes before setCompleter: making the box editable gives it a line edit with a
    // completer of its own, and only then is there one to take away.
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    box->setMaxVisibleItems(10);
    // The width follows the 16 characters set below, not the longest entry, so a long remembered
    // command cannot widen the window.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(16);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return box;
}

// "Courier New" where it is installed, else the desktop's fixed-pitch font: the hint makes the font
// matching fall back to one, without a lookup of its own before the window shows.
QFont ConsoleFont() {
    QFont font(QStringLiteral("Courier New"), 9);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

} // namespace

void MainDialogUi::Build(QDialog* window) {
    // The menus: every command the buttons offer, and those that only keys reached before.
    menuBar = new QMenuBar(window);
    QMenu* serverMenu = menuBar->addMenu(QStringLiteral("&Server"));
    getStatsAction =
        Named(serverMenu->addAction(QStringLiteral("&Get Public Stats")), ID_GET_STATS);
    getStatsAction->setShortcut(QKeySequence(Qt::Key_F5));
    rconStatusAction = Named(serverMenu->addAction(QStringLiteral("rcon &Status")), ID_RCON_STATUS);
    getCvarsAction =
        Named(serverMenu->addAction(QStringLiteral("Get &Console Variables")), ID_GET_CVARS);
    serverMenu->addSeparator();
    bansAction = Named(serverMenu->addAction(QStringLiteral("&Bans...")), ID_BANS);
    bansAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    mapsAction = Named(serverMenu->addAction(QStringLiteral("&Maps...")), ID_MAPS);
    mapsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    serverMenu->addSeparator();
    watchAction =
        Named(serverMenu->addAction(QStringLiteral("&Watch this server")), ID_WATCH_SERVER);
    watchAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    // Ctrl+1 and Ctrl+2: the tabs in their order, each way.
    showServerAction = Named(serverMenu->addAction(QStringLiteral("&One Server")), ID_SHOW_SERVER);
    showServerAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
    showServersAction =
        Named(serverMenu->addAction(QStringLiteral("All Se&rvers")), ID_SHOW_SERVERS);
    showServersAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_2));
    serverMenu->addSeparator();
    quitAction = Named(serverMenu->addAction(QStringLiteral("&Quit")), ID_APP_EXIT);
    quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q)); // on every desktop, as it says
    QMenu* consoleMenu = menuBar->addMenu(QStringLiteral("&Console"));
    findAction = Named(consoleMenu->addAction(QStringLiteral("&Find...")), ID_CONSOLE_FIND);
    findAction->setShortcut(QKeySequence::Find);
    clearAction = Named(consoleMenu->addAction(QStringLiteral("C&lear")), ID_CONSOLE_CLEAR);
    historyMenu = menuBar->addMenu(QStringLiteral("His&tory"));
    historyGraphAction = Named(historyMenu->addAction(QStringLiteral("&Graph")), ID_HISTORY_GRAPH);
    historyGraphAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    historyMenu->addSeparator();
    findPlayerAction =
        Named(historyMenu->addAction(QStringLiteral("Find &Player...")), ID_FIND_PLAYER);
    findPlayerAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    playedTodayAction =
        Named(historyMenu->addAction(QStringLiteral("Played &Today")), ID_PLAYED_TODAY);
    historyMenu->addSeparator();
    forgetServerAction =
        Named(historyMenu->addAction(QStringLiteral("&Forget This Server...")), ID_FORGET_SERVER);
    forgetOlderAction = Named(
        historyMenu->addAction(QStringLiteral("Forget History &Older Than...")), ID_FORGET_OLDER);
    QMenu* helpMenu = menuBar->addMenu(QStringLiteral("&Help"));
    helpAction = Named(helpMenu->addAction(QStringLiteral("Kestrun &Help")), ID_HELP);
    helpAction->setShortcut(QKeySequence::HelpContents);

    // The server row.
    serverAddress = Named(HistoryBox(window), IDC_SERVER_ADDRESS, QStringLiteral("Server address"));
    port = Named(new StepField(window), IDC_PORT, QStringLiteral("Port"));
    port->Edit()->setMaxLength(5);
    getStats = Named(new QPushButton(QStringLiteral("Get Public Stats"), window), IDC_GET_STATS);
    getStats->setDefault(true);
    auto* serverRow = new QHBoxLayout;
    serverRow->addWidget(LabelFor(QStringLiteral("Server address:"), serverAddress, window));
    serverRow->addWidget(serverAddress, 1);
    serverRow->addSpacing(8);
    serverRow->addWidget(LabelFor(QStringLiteral("Port:"), port, window));
    serverRow->addWidget(port);
    serverRow->addSpacing(8);
    serverRow->addWidget(getStats);

    // The type row: the five games and the default port.
    // One button for each row of the game table, in its order; a button's id is its game.
    typeButtons = new QButtonGroup(window);
    for (core::GameType type : core::typeButtonOrder()) {
        const std::string_view label = core::buttonLabel(type);
        auto* button = new QRadioButton(QString::fromLatin1(label), window);
        button->setObjectName(QString::fromLatin1(core::buttonName(type)));
        if (label.starts_with('"')) // a quoted label reads badly aloud
            button->setAccessibleName(QString::fromLatin1(label.substr(1, label.size() - 2)));
        typeButtons->addButton(button, int(type));
    }
    defaultPort = Named(new QCheckBox(QStringLiteral("Default port on type select"), window),
                        IDC_DEFAULT_PORT);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(new QLabel(QStringLiteral("Server Type:"), window));
    for (QAbstractButton* button : typeButtons->buttons()) {
        typeRow->addWidget(button);
    }
    typeRow->addStretch(1);
    typeRow->addWidget(defaultPort);

    // The options row.
    alwaysCvars =
        Named(new QCheckBox(QStringLiteral("Always console vars"), window), IDC_ALWAYS_CVARS);
    alwaysCvars->setLayoutDirection(Qt::RightToLeft); // its text left of its box
    autoUpdate = Named(new QCheckBox(QStringLiteral("Auto-update every"), window), IDC_AUTO_UPDATE);
    autoUpdateSeconds =
        Named(new StepField(window), IDC_AUTO_UPDATE_SECONDS, QStringLiteral("Auto-update every"));
    autoUpdateSeconds->setAccessibleDescription(QStringLiteral("seconds"));
    autoUpdateSeconds->SetDigitsOnly();
    autoUpdateSeconds->SetWidthFor(QStringLiteral("0000"));
    autoUpdateSeconds->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    autoUpdateSeconds->setEnabled(false);
    auto* optionsRow = new QHBoxLayout;
    optionsRow->addWidget(alwaysCvars);
    optionsRow->addSpacing(16);
    optionsRow->addWidget(autoUpdate);
    optionsRow->addWidget(autoUpdateSeconds);
    optionsRow->addWidget(new QLabel(QStringLiteral("seconds"), window));
    optionsRow->addStretch(1);
    watchServer =
        Named(new QPushButton(QStringLiteral("Watch this server"), window), IDC_WATCH_SERVER);
    watchServer->setAutoDefault(false);
    optionsRow->addWidget(watchServer);

    // The keys, left.
    serverInfos = Named(new ReportView(window), IDC_SERVER_INFOS, QStringLiteral("Server Infos"));
    serverInfos->header()->setSectionsClickable(false);
    keyFilter = Named(new QLineEdit(window), IDC_KEY_FILTER, QStringLiteral("Filter keys"));
    keyFilter->setPlaceholderText(QStringLiteral("Filter"));
    serverInfosLabel = Named(LabelFor(QStringLiteral("Server Infos:"), serverInfos, window),
                             IDC_SERVER_INFOS_LABEL);
    auto* keysHead = new QHBoxLayout;
    keysHead->addWidget(serverInfosLabel, 1);
    keysHead->addWidget(keyFilter, 1);
    auto* keysPane = new QWidget(window);
    auto* keysColumn = new QVBoxLayout(keysPane);
    keysColumn->setContentsMargins(0, 0, 0, 0);
    keysColumn->addLayout(keysHead);
    keysColumn->addWidget(serverInfos, 1);

    // The players, right, with the hints under them.
    players = Named(new ReportView(window), IDC_PLAYERS, QStringLiteral("Players Infos"));
    players->header()->setSectionsClickable(true);
    playersLabel =
        Named(LabelFor(QStringLiteral("Players Infos:"), players, window), IDC_PLAYERS_LABEL);
    playersLabel->setTextFormat(Qt::PlainText); // it may hold what a server sent
    playerDetails = Named(new QCheckBox(QStringLiteral("Details"), window), IDC_PLAYER_DETAILS,
                          QStringLiteral("Player details"));
    playerDetails->setToolTip(
        QStringLiteral("Show each player's id and address, read from rcon status."));
    auto* playersHead = new QHBoxLayout;
    playersHead->addWidget(playersLabel, 1);
    playersHead->addWidget(playerDetails);
    usageHints = Named(new QLabel(QString::fromLatin1(kUsageHints), window), IDC_USAGE_HINTS);
    usageHints->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    usageHints->setMargin(2);
    usageHints->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    usageHints->setToolTip(usageHints->text()); // whole, when the pane is narrower than the hints
    auto* playersPane = new QWidget(window);
    auto* playersColumn = new QVBoxLayout(playersPane);
    playersColumn->setContentsMargins(0, 0, 0, 0);
    playersColumn->addLayout(playersHead);
    playersColumn->addWidget(players, 1);
    playersColumn->addWidget(usageHints);

    listsSplitter = Named(new QSplitter(Qt::Horizontal, window), IDC_LISTS_SPLITTER);
    listsSplitter->addWidget(keysPane);
    listsSplitter->addWidget(playersPane);
    listsSplitter->setChildrenCollapsible(false);

    // The remote console.
    remoteConsole =
        Named(new QGroupBox(QStringLiteral("Remote Console"), window), IDC_REMOTE_CONSOLE);
    rconPassword =
        Named(new QLineEdit(remoteConsole), IDC_RCON_PASSWORD, QStringLiteral("rcon password"));
    rconPassword->setEchoMode(QLineEdit::Password);
    getCvars = Named(new QPushButton(QStringLiteral("Get Console Variables"), remoteConsole),
                     IDC_GET_CVARS);
    rconStatus =
        Named(new QPushButton(QStringLiteral("rcon Status"), remoteConsole), IDC_RCON_STATUS);
    console = Named(new Console(remoteConsole), IDC_CONSOLE, QStringLiteral("Console output"));
    console->setFont(ConsoleFont());
    findBar = new FindBar(console, remoteConsole);
    rconCommand =
        Named(HistoryBox(remoteConsole), IDC_RCON_COMMAND, QStringLiteral("Console command"));
    send = Named(new QPushButton(QStringLiteral("Send"), remoteConsole), IDC_SEND);
    say = Named(new QLineEdit(remoteConsole), IDC_SAY, QStringLiteral("Say"));
    auto* passwordRow = new QHBoxLayout;
    passwordRow->addWidget(LabelFor(QStringLiteral("rcon password:"), rconPassword, remoteConsole));
    passwordRow->addWidget(rconPassword);
    passwordRow->addStretch(1);
    passwordRow->addWidget(getCvars);
    passwordRow->addWidget(rconStatus);
    auto* commandRow = new QHBoxLayout;
    commandRow->addWidget(rconCommand, 1);
    commandRow->addWidget(send);
    auto* sayRow = new QHBoxLayout;
    sayRow->addWidget(LabelFor(QStringLiteral("Say:"), say, remoteConsole));
    sayRow->addWidget(say, 1);
    auto* consoleColumn = new QVBoxLayout(remoteConsole);
    consoleColumn->addLayout(passwordRow);
    consoleColumn->addWidget(console, 1);
    consoleColumn->addWidget(findBar);
    consoleColumn->addLayout(commandRow);
    consoleColumn->addLayout(sayRow);

    consoleSplitter = Named(new QSplitter(Qt::Vertical, window), IDC_CONSOLE_SPLITTER);
    consoleSplitter->addWidget(listsSplitter);
    consoleSplitter->addWidget(remoteConsole);
    consoleSplitter->setChildrenCollapsible(false);
    consoleSplitter->setStretchFactor(0, 3);
    consoleSplitter->setStretchFactor(1, 2);

    // The status line. Neither label has an accessible name of its own: a screen reader reads
    // what they show, and hears of each change (QLabel announces a new text as a new name).
    status = Named(new QLabel(window), IDC_STATUS);
    status->setTextFormat(Qt::PlainText);
    lastRefresh = Named(new QLabel(window), IDC_LAST_REFRESH);
    lastRefresh->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(LabelFor(QStringLiteral("Status:"), status, window));
    statusRow->addWidget(status, 1);
    statusRow->addWidget(lastRefresh);

    // One server in the first tab, every watched server in the second; the status line under
    // both.
    auto* serverPage = new QWidget(window);
    auto* serverColumn = new QVBoxLayout(serverPage);
    serverColumn->addLayout(serverRow);
    serverColumn->addLayout(typeRow);
    serverColumn->addLayout(optionsRow);
    serverColumn->addWidget(consoleSplitter, 1);
    serversPanel = new ServersPanel(window);
    mainTabs = Named(new QTabWidget(window), IDC_MAIN_TABS);
    mainTabs->setDocumentMode(true);
    mainTabs->addTab(serverPage, QStringLiteral("Server"));
    mainTabs->addTab(serversPanel, QStringLiteral("Servers"));

    auto* layout = new QVBoxLayout(window);
    layout->setMenuBar(menuBar);
    layout->addWidget(mainTabs, 1);
    layout->addLayout(statusRow);

    // Reading order: the server, its type, the options, the lists, then the console's controls.
    std::vector<QWidget*> order = {serverAddress, port, getStats};
    for (QAbstractButton* button : typeButtons->buttons())
        order.push_back(button);
    order.insert(order.end(),
                 {defaultPort, alwaysCvars, autoUpdate, autoUpdateSeconds, watchServer, keyFilter,
                  serverInfos, playerDetails, players, rconPassword, getCvars, rconStatus, console,
                  findBar->Field(), rconCommand, send, say});
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}
