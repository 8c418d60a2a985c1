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
    server.set_type(libraryCode(GameType::Quake3));
    if (server.get_status() != nullptr) {
        // The reply has filled the tables already, the same for both; a second status request
        // would fall into DarkPlaces' flood block and go unanswered.
        GameType found = isDarkPlacesStatus(server) ? GameType::DarkPlaces : GameType::Quake3;
        server.set_type(libraryCode(found));
        return found;
    }

    server.set_type(libraryCode(GameType::Quake2));
    if (const char* reply = server.get_status()) {
        GameType found = statusReplyGame({reply, std::strlen(reply)});
        server.set_type(libraryCode(found));
        return found;
    }

    server.set_type(libraryCode(GameType::Unknown));
    return GameType::Unknown;
}

} // namespace kestrun::core
