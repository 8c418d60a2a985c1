// SPDX-License-Identifier: GPL-3.0-or-later
// The string table, the menu, the usage hints and the icon.
#include "resources/Resources.h"

#include "resources/resource.h"

const PopupMenu kPlayerMenu{IDR_PLAYER_MENU, "Player Action", {ID_PLAYER_KICK, "Kick!"}};
const PlayerMenuTexts kPlayerMenuMore{
    "Kick with Reason...", "Ban...",    "10 Minutes", "1 Hour",      "1 Day",
    "Other Duration...",   "Permanent", "Copy Name",  "Copy Address"};

const char kUsageHints[] = "Right Click or Double Click on a server key to edit its value.\n"
                           "Right Click on a player name to show a pop-up menu.";

QByteArray LoadString(int id) {
    switch (id) {
    case IDS_SOCKETS_INIT_FAILED:
        return "Windows sockets initialization failed.";
    default:
        return {};
    }
}

QIcon LoadIcon(int id) {
    QIcon icon;
    if (id == IDR_MAINFRAME) {
        for (int size : {16, 32, 48})
            icon.addFile(QStringLiteral(":/kestrun/icons/kestrun-%1.png").arg(size));
    }
    return icon;
}
