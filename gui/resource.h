// Identifiers of the program's resources and controls. The numbers are part of the window's
// description and stay as they are.
#pragma once

#define IDOK 1
#define IDCANCEL 2
#define IDC_STATIC (-1)

#define IDD_MAIN 102
#define IDS_SOCKETS_INIT_FAILED 103
#define IDR_MAINFRAME 128
#define IDD_CHANGE_KEY 132
#define IDR_PLAYER_MENU 140

#define IDC_GET_STATS 1001
#define IDC_PORT 1002
#define IDC_STATUS 1008
#define IDC_PLAYERS 1010
#define IDC_SERVER_INFOS 1011
#define IDC_RCON_PASSWORD 1013
#define IDC_SEND 1015
#define IDC_NEW_VALUE 1022
#define IDC_PLAYERS_LABEL 1023
#define IDC_SERVER_ADDRESS 1024
#define IDC_RCON_COMMAND 1025
#define IDC_KEY_NAME 1027
#define IDC_CONSOLE 1029
#define IDC_TYPE_QW 1031
#define IDC_TYPE_Q2 1032
#define IDC_TYPE_Q3 1033
#define IDC_TYPE_AUTO 1034
#define IDC_TYPE_DP 1035
#define IDC_RCON_STATUS 1040
#define IDC_GET_CVARS 1041
#define IDC_PORT_SPIN 1044
#define IDC_DEFAULT_PORT 1049
#define IDC_ALWAYS_CVARS 1050
#define IDC_AUTO_UPDATE 1052
#define IDC_AUTO_UPDATE_SECONDS 1053
#define IDC_AUTO_UPDATE_SPIN 1054
#define IDC_LAST_REFRESH 1055

#define ID_PLAYER_KICK 32775
#define ID_HELP 57670
