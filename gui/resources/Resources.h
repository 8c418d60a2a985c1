// SPDX-License-Identifier: GPL-3.0-or-later
// The program's resources besides its windows' layouts: its menu, its string table and its icon.
#pragma once

#include <QByteArray>
#include <QIcon>

// The pop-up menu of the players list: one pop-up holding one command.
struct MenuItem {
    int command;
    const char* text;
};
struct PopupMenu {
    int id;
    const char* title;
    MenuItem item;
};
extern const PopupMenu kPlayerMenu;
// The player menu's entries after "Kick!", where the engine can do them.
struct PlayerMenuTexts {
    const char* kickWithReason;
    const char* ban;
    const char* tenMinutes;
    const char* oneHour;
    const char* oneDay;
    const char* otherDuration;
    const char* permanent;
    const char* copyName;
    const char* copyAddress;
};
extern const PlayerMenuTexts kPlayerMenuMore;

// The usage hints beside the players list.
extern const char kUsageHints[];

// The string table.
QByteArray LoadString(int id);

// The window icon, drawn at 16, 32 and 48 pixels.
QIcon LoadIcon(int id);
