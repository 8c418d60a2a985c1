// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrun/core/Detection.h"

#include <cstring>
#include <string_view>

#include "kestrun/CQServer.h"
#include "kestrun/core/ReplyHead.h"

namespace kestrun::core {

// "gamename" alone tells nothing: Quake 3's game module sends it too ("baseq3", OpenArena's
// "baseoa"). The whole reply is read, not the key table, which may have cut the key off.
bool isDarkPlacesStatus(CQServer& server) {
    int cursor = 0;
    StatusPair pair;
    while (server.next_status_pair(cursor, pair) == 0) {
        std::string_view key(pair.key, pair.key_length);
        if (key == "gameversion" || key == "qcstatus")
            return true;
    }
    return false;
}

GameType detectGameType(CQServer& server) {
    // Type 0 asks with both requests at once and takes the first status reply of either.
    server.set_type(0);
    const char* reply = server.get_status();
    if (reply == nullptr)
        return GameType::Unknown;
    const std::string_view text(reply, std::strlen(reply));
    GameType found = statusReplyGame(text);
    if (keysTellApart(found))
        found = withStatusKeys(found, isDarkPlacesStatus(server));
    server.set_type(libraryCode(found));
    return found;
}

} // namespace kestrun::core
