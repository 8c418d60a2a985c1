#include "Query.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "kestrun/CQServer.h"
#include "kestrun/StatusSweep.h"
#include "kestrun/core/CaseBlindOrder.h"
#include "kestrun/core/ReplyHead.h"

namespace kestrun::query {
namespace {

// The keys and players of a reply, through `nextPair(cursor, pair)` and
// `nextPlayer(cursor, player)`: a handle's complete view or a sweep's.
template <typename NextPair, typename NextPlayer>
void copyTables(StatusSnapshot& status, NextPair nextPair, NextPlayer nextPlayer) {
    // The complete view, not the handle's tables: those keep 31 keys and 64 players, cut short.
    int cursor = 0;
    StatusPair pair;
    while (nextPair(cursor, pair) == 0)
        status.keys.push_back(
            {std::string(pair.key, pair.key_length), std::string(pair.value, pair.value_length)});
    // In the order of the key table: by key, case ignored.
    std::stable_sort(status.keys.begin(), status.keys.end(),
                     [](const KeyEntry& left, const KeyEntry& right) {
                         return core::compareNoCase(left.key, right.key) < 0;
                     });
    cursor = 0;
    StatusPlayer player;
    while (nextPlayer(cursor, player) == 0)
        status.players.push_back({std::string(player.name, player.name_length), player.score,
                                  player.ping, player.userid, player.team});
}

std::string failure(const StatusSweep& sweep, int index) {
    switch (sweep.state(index)) {
    case StatusSweep::bad_address:
        // By the sweep's reason, not the text: a name can stand for 0.0.0.0 too.
        return sweep.error(index) == EDESTADDRREQ ? "not a server's address" : "cannot resolve";
    case StatusSweep::refused:
        return "refused: nothing listens on that port";
    case StatusSweep::send_failed:
        return std::string("cannot send: ") + std::strerror(sweep.error(index));
    default:
        return "no reply";
    }
}

} // namespace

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
    copyTables(
        status,
        [&](int& cursor, StatusPair& pair) { return server.next_status_pair(cursor, pair); },
        [&](int& cursor, StatusPlayer& player) {
            return server.next_status_player(cursor, player);
        });
    return status;
}

void sweepStatus(std::span<const core::ServerAddress> servers, Detail detail,
                 const std::function<void(const ServerResult&)>& each) {
    StatusSweep sweep;
    std::vector<int> indexes(servers.size(), -1);
    for (std::size_t i = 0; i < servers.size(); ++i)
        indexes[i] = sweep.add(servers[i].address.c_str(), servers[i].port,
                               core::libraryCode(servers[i].type));
    sweep.run();
    ServerResult result;
    for (std::size_t i = 0; i < servers.size(); ++i) {
        const int index = indexes[i];
        result.server = servers[i];
        result.ok = index >= 0 && sweep.state(index) == StatusSweep::answered;
        result.pingMs = result.ok ? sweep.ping_ms(index) : 0;
        result.error = index < 0 ? "out of memory" : result.ok ? "" : failure(sweep, index);
        result.summary = result.ok ? core::summarize(sweep, index) : core::ServerSummary{};
        StatusSnapshot& status = result.status;
        status.type = result.summary.type;
        status.address = servers[i].address;
        status.port = servers[i].port;
        status.keys.clear();
        status.players.clear();
        if (result.ok && detail == Detail::Tables)
            copyTables(
                status,
                [&](int& cursor, StatusPair& pair) {
                    return sweep.next_status_pair(index, cursor, pair);
                },
                [&](int& cursor, StatusPlayer& player) {
                    return sweep.next_status_player(index, cursor, player);
                });
        each(result);
    }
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
    const std::string_view text = core::withoutPrintHead({reply, length}, type);
    return RconReply{std::string(text), cut, core::isRconRefusal(text, type)};
}

} // namespace kestrun::query
