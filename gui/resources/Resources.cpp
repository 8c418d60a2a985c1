// The string table, the menu and the icon.
#include "resources/Templates.h"

#include "resource.h"

const PopupMenu kPlayerMenu{IDR_PLAYER_MENU, "Player Action", {ID_PLAYER_KICK, "Kick!"}};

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
