// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's controls in their layouts: the server row, the type row and the options row at
// the top, the keys and the players side by side, the remote console under them (the user drags
// the splitters between them), all on the "Server" tab; the watched servers on the "Servers" tab;
// the status line at the bottom. Each control has its object name
// (resource.h) and an accessible name, labels are buddies of their fields, and Tab follows the
// reading order.
#pragma once

#include <QButtonGroup>

class Console;
class FindBar;
class QAction;
class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTabWidget;
class ReportView;
class ServersPanel;
class StepField;

struct MainDialogUi {
    // Builds every control into `window` and lays them out.
    void Build(QDialog* window);

    QMenuBar* menuBar = nullptr;
    QAction* getStatsAction = nullptr;
    QAction* rconStatusAction = nullptr;
    QAction* getCvarsAction = nullptr;
    QAction* bansAction = nullptr;
    QAction* mapsAction = nullptr;
    QAction* quitAction = nullptr;
    QAction* findAction = nullptr;
    QAction* clearAction = nullptr;
    QAction* helpAction = nullptr;
    QAction* watchAction = nullptr;
    QAction* showServerAction = nullptr;
    QAction* showServersAction = nullptr;
    QMenu* historyMenu = nullptr; // "His&tory": the watched servers' past
    QAction* historyGraphAction = nullptr;
    QAction* findPlayerAction = nullptr;
    QAction* playedTodayAction = nullptr;
    QAction* forgetServerAction = nullptr;
    QAction* forgetOlderAction = nullptr;

    QTabWidget* mainTabs = nullptr; // "Server": the one server; "Servers": every watched one
    ServersPanel* serversPanel = nullptr;

    QComboBox* serverAddress = nullptr;
    StepField* port = nullptr;
    QPushButton* getStats = nullptr;
    // The type buttons, one for each game and "Auto-detect" (Unknown), each with its game's
    // int(GameType) as its id.
    QButtonGroup* typeButtons = nullptr;
    QCheckBox* defaultPort = nullptr;
    QCheckBox* alwaysCvars = nullptr;
    QCheckBox* autoUpdate = nullptr;
    StepField* autoUpdateSeconds = nullptr;
    QPushButton* watchServer = nullptr;

    QSplitter* consoleSplitter = nullptr; // the lists above, the remote console below
    QSplitter* listsSplitter = nullptr;   // the keys left, the players right
    QLabel* serverInfosLabel = nullptr;
    QLineEdit* keyFilter = nullptr;
    ReportView* serverInfos = nullptr;
    QLabel* playersLabel = nullptr;
    ReportView* players = nullptr;
    QCheckBox* playerDetails = nullptr; // the players' ids and addresses, from rcon status
    QLabel* usageHints = nullptr;

    QGroupBox* remoteConsole = nullptr;
    QLineEdit* rconPassword = nullptr;
    QPushButton* getCvars = nullptr;
    QPushButton* rconStatus = nullptr;
    Console* console = nullptr;
    FindBar* findBar = nullptr;
    QComboBox* rconCommand = nullptr;
    QPushButton* send = nullptr;
    QLineEdit* say = nullptr; // Enter sends "say TEXT"

    QLabel* status = nullptr;
    QLabel* lastRefresh = nullptr;
};
