#include "Query.h"

#include <algorithm>

#include "kestrun/CQServer.h"
#include "kestrun/core/CaseBlindOrder.h"
#include "kestrun/core/ReplyHead.h"

namespace kestrun::query {

std::optional<StatusSnapshot> queryStatus(CQServer& server, GameType type) {
    if (server.get_status() == nullptr)
        return std::nullopt;
    return statusSnapshot(server, type);
}

StatusSnapshot statusSnapshot(CQServer& server, GameType type) {
    StatusSnapshot status;
    status.type = type;
    status.address = server.get_ip_address();
    status.port = server.get_udp_port();
    // The handle's complete view, not its tables: those keep 31 keys and 64 players, cut short.
    int cursor = 0;
    StatusPair pair;
    while (server.next_status_pair(cursor, pair) == 0)
        status.keys.push_back(
            {std::string(pair.key, pair.key_length), std::string(pair.value, pair.value_length)});
    // In the order of the key table: by key, case ignored.
    std::stable_sort(status.keys.begin(), status.keys.end(),
                     [](const KeyEntry& left, const KeyEntry& right) {
                         return core::compareNoCase(left.key, right.key) < 0;
                     });
    cursor = 0;
    StatusPlayer player;
    while (server.next_status_player(cursor, player) == 0)
        status.players.push_back({std::string(player.name, player.name_length), player.score,
                                  player.ping, player.userid, player.team});
    return status;
}

std::optional<RconReply> queryRcon(CQServer& server, GameType type, const std::string& command) {
    if (server.rcon(command.c_str()) == nullptr)
        return std::nullopt;
    // The whole reply, not the 8191 characters rcon() returns.
    std::size_t length = 0;
    bool cut = false;
    const char* reply = server.get_reply(length, cut);
    if (reply == nullptr)
        return std::nullopt;
    return RconReply{std::string(core::withoutPrintHead({reply, length}, type)), cut};
}

} // namespace kestrun::query
