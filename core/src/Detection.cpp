#include "kestrun/core/Detection.h"

#include <cstring>

#include "kestrun/CQServer.h"
#include "kestrun/core/ReplyHead.h"

namespace kestrun::core {

GameType detectGameType(CQServer& server) {
    server.set_type(libraryCode(GameType::Quake3));
    if (server.get_status() != nullptr)
        return GameType::Quake3;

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
