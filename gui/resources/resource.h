// SPDX-License-Identifier: GPL-3.0-or-later
// The names of the window's controls, by which its code and its tests find them
// (QObject::objectName), under the symbols the window's description gives them; and the
// identifiers of the program's other resources.
#pragma once

// The main window.
inline constexpr char IDC_SERVER_ADDRESS[] = "serverAddress";
inline constexpr char IDC_PORT[] = "port";
inline constexpr char IDC_GET_STATS[] = "getPublicStats";
inline constexpr char IDC_TYPE_QW[] = "typeQuakeWorld";
inline constexpr char IDC_TYPE_Q2[] = "typeQuake2";
inline constexpr char IDC_TYPE_Q3[] = "typeQuake3";
inline constexpr char IDC_TYPE_AUTO[] = "typeAutoDetect";
inline constexpr char IDC_TYPE_DP[] = "typeDarkPlaces";
inline constexpr char IDC_DEFAULT_PORT[] = "defaultPort";
inline constexpr char IDC_ALWAYS_CVARS[] = "alwaysConsoleVariables";
inline constexpr char IDC_AUTO_UPDATE[] = "autoUpdate";
inline constexpr char IDC_AUTO_UPDATE_SECONDS[] = "autoUpdateSeconds";
inline constexpr char IDC_SERVER_INFOS_LABEL[] = "serverInfosLabel";
inline constexpr char IDC_KEY_FILTER[] = "keyFilter";
inline constexpr char IDC_SERVER_INFOS[] = "serverInfos";
inline constexpr char IDC_PLAYERS_LABEL[] = "playersLabel";
inline constexpr char IDC_PLAYERS[] = "players";
inline constexpr char IDC_PLAYER_DETAILS[] = "playerDetails";
inline constexpr char IDC_USAGE_HINTS[] = "usageHints";
inline constexpr char IDC_REMOTE_CONSOLE[] = "remoteConsole";
inline constexpr char IDC_RCON_PASSWORD[] = "rconPassword";
inline constexpr char IDC_GET_CVARS[] = "getConsoleVariables";
inline constexpr char IDC_RCON_STATUS[] = "rconStatus";
inline constexpr char IDC_CONSOLE[] = "console";
inline constexpr char IDC_RCON_COMMAND[] = "rconCommand";
inline constexpr char IDC_SEND[] = "send";
inline constexpr char IDC_SAY[] = "say";
inline constexpr char IDC_STATUS[] = "status";
inline constexpr char IDC_LAST_REFRESH[] = "lastRefresh";
inline constexpr char IDC_LISTS_SPLITTER[] = "listsSplitter";
inline constexpr char IDC_CONSOLE_SPLITTER[] = "consoleSplitter";
inline constexpr char IDC_MAIN_TABS[] = "mainTabs";
inline constexpr char IDC_WATCH_SERVER[] = "watchServer";

// The Servers tab.
inline constexpr char IDC_SERVERS_PANEL[] = "serversPanel";
inline constexpr char IDC_SERVERS_FILTER[] = "serversFilter";
inline constexpr char IDC_SERVERS_GROUP[] = "serversGroup";
inline constexpr char IDC_SERVERS_INTERVAL[] = "serversInterval";
inline constexpr char IDC_SERVERS_LIST[] = "serversList";
inline constexpr char IDC_SERVERS_REMOVE[] = "serversRemove";
inline constexpr char IDC_SERVERS_RENAME[] = "serversRename";
inline constexpr char IDC_SERVERS_MOVE[] = "serversMoveToGroup";
inline constexpr char IDC_SERVERS_IMPORT_HISTORY[] = "serversImportHistory";
inline constexpr char IDC_SERVERS_IMPORT_FILE[] = "serversImportFile";
inline constexpr char IDC_SERVERS_SUMMARY[] = "serversSummary";
inline constexpr char IDC_SERVERS_SAY[] = "serversSay";
inline constexpr char IDC_SERVERS_SEND[] = "serversSendCommand";
inline constexpr char IDC_ALERT_DOWN[] = "alertDown";
inline constexpr char IDC_ALERT_BACK[] = "alertBack";
inline constexpr char IDC_ALERT_FULL[] = "alertFull";
inline constexpr char IDC_ALERT_EMPTY[] = "alertEmpty";

// "Change server key".
inline constexpr char IDC_KEY_NAME[] = "keyName";
inline constexpr char IDC_NEW_VALUE[] = "newValue";
inline constexpr char IDOK[] = "ok";
inline constexpr char IDCANCEL[] = "cancel";

// The menu bar's commands.
inline constexpr char ID_GET_STATS[] = "actionGetPublicStats";
inline constexpr char ID_RCON_STATUS[] = "actionRconStatus";
inline constexpr char ID_GET_CVARS[] = "actionGetConsoleVariables";
inline constexpr char ID_APP_EXIT[] = "actionQuit";
inline constexpr char ID_CONSOLE_FIND[] = "actionFind";
inline constexpr char ID_CONSOLE_CLEAR[] = "actionClearConsole";
inline constexpr char ID_HELP[] = "actionHelp";
inline constexpr char ID_WATCH_SERVER[] = "actionWatchServer";
inline constexpr char ID_SHOW_SERVER[] = "actionShowServer";
inline constexpr char ID_SHOW_SERVERS[] = "actionShowServers";
inline constexpr char ID_BANS[] = "actionBans";
inline constexpr char ID_MAPS[] = "actionMaps";
inline constexpr char ID_HISTORY_GRAPH[] = "actionHistoryGraph";
inline constexpr char ID_FIND_PLAYER[] = "actionFindPlayer";
inline constexpr char ID_PLAYED_TODAY[] = "actionPlayedToday";
inline constexpr char ID_FORGET_SERVER[] = "actionForgetServer";
inline constexpr char ID_FORGET_OLDER[] = "actionForgetOlder";

// The pop-up menu of the players list, its command, the string table and the icon.
#define IDR_PLAYER_MENU 140
#define ID_PLAYER_KICK 32775
#define IDS_SOCKETS_INIT_FAILED 103
#define IDR_MAINFRAME 128
