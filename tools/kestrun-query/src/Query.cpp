// SPDX-License-Identifier: GPL-3.0-or-later
#include "Query.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <thread>

#include "kestrun/CQServer.h"
#include "kestrun/StatusSweep.h"
#include "kestrun/core/CaseBlindOrder.h"
#include "kestrun/core/ReplyHead.h"

namespace kestrun::query {
namespace {

// The keys and players of a reply, through `nextPair(cursor, pair)` and
// `nextPlayer(cursor, player)`: a handle's complete view or a sweep's. Each pair and player goes
// to `read` as well, when given, so that a summary comes of the same walk.
template <typename NextPair, typename NextPlayer>
void copyTables(StatusSnapshot& status, NextPair nextPair, NextPlayer nextPlayer,
                core::SummaryReader* read = nullptr, bool copy = true) {
    // The complete view, not the handle's tables: those keep 31 keys and 64 players, cut short.
    int cursor = 0;
    StatusPair pair;
    while (nextPair(cursor, pair) == 0) {
        if (read != nullptr)
            read->pair({pair.key, pair.key_length}, {pair.value, pair.value_length});
        if (copy)
            status.keys.push_back({std::string(pair.key, pair.key_length),
                                   std::string(pair.value, pair.value_length)});
    }
    // In the order of the key table: by key, case ignored.
    std::stable_sort(status.keys.begin(), status.keys.end(),
                     [](const KeyEntry& left, const KeyEntry& right) {
                         return core::compareNoCase(left.key, right.key) < 0;
                     });
    cursor = 0;
    StatusPlayer player;
    while (nextPlayer(cursor, player) == 0) {
        if (read != nullptr)
            read->player();
        if (copy)
            status.players.push_back({std::string(player.name, player.name_length), player.score,
                                      player.ping, player.userid, player.team});
    }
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

namespace {

// One server's outcome, filled into `result` afresh.
void fillResult(ServerResult& result, const StatusSweep& sweep, int index,
                const core::ServerAddress& server, Detail detail) {
    result.server = server;
    result.ok = index >= 0 && sweep.state(index) == StatusSweep::answered;
    result.pingMs = result.ok ? sweep.ping_ms(index) : 0;
    result.error = index < 0 ? "out of memory" : result.ok ? "" : failure(sweep, index);
    StatusSnapshot& status = result.status;
    status.address = server.address;
    status.port = server.port;
    status.keys.clear();
    status.players.clear();
    if (!result.ok) {
        result.summary = {};
        status.type = result.summary.type;
        return;
    }
    // One walk over the reply: the summary, and the tables when they are printed.
    core::SummaryReader reader(core::gameTypeFromLibraryCode(sweep.type(index)));
    copyTables(
        status,
        [&](int& cursor, StatusPair& pair) { return sweep.next_status_pair(index, cursor, pair); },
        [&](int& cursor, StatusPlayer& player) {
            return sweep.next_status_player(index, cursor, player);
        },
        &reader, detail == Detail::Tables);
    result.summary = reader.finish();
    status.type = result.summary.type;
}

using Clock = std::chrono::steady_clock;

// Turns this close together are taken at once: servers that answered together are asked together
// again, and the loop does not wake for each.
constexpr auto kTurnSlack = std::chrono::milliseconds(20);

struct Watch {
    std::span<const core::ServerAddress> servers;
    StatusSweep sweep;
    std::vector<int> indexes;            // each server's in the sweep, -1 when out of memory
    std::vector<std::size_t> placeOf;    // each sweep index's server
    std::vector<unsigned> asked;         // how often each server has been asked
    std::vector<Clock::time_point> next; // each server's next turn; max while asked, or when done
    std::chrono::milliseconds interval{};
    std::optional<unsigned> rounds;
    const std::function<void(std::size_t, const ServerResult&)>* each = nullptr;
    ServerResult result;

    void outcome(std::size_t place) {
        fillResult(result, sweep, indexes[place], servers[place], Detail::Tables);
        (*each)(place, result);
        if (!rounds || asked[place] < *rounds)
            next[place] = Clock::now() + interval;
    }

    static void done(void* context, int index) {
        auto* watch = static_cast<Watch*>(context);
        watch->outcome(watch->placeOf[static_cast<std::size_t>(index)]);
    }
};

} // namespace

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
        fillResult(result, sweep, indexes[i], servers[i], detail);
        each(result);
    }
}

void watchStatus(std::span<const core::ServerAddress> servers, std::chrono::milliseconds interval,
                 std::optional<unsigned> rounds,
                 const std::function<void(std::size_t, const ServerResult&)>& each) {
    Watch watch;
    watch.servers = servers;
    watch.interval = interval;
    watch.rounds = rounds;
    watch.each = &each;
    watch.indexes.assign(servers.size(), -1);
    watch.placeOf.assign(servers.size(), 0);
    watch.asked.assign(servers.size(), 0);
    // Every server's first turn is now.
    watch.next.assign(servers.size(), Clock::time_point::min());
    for (std::size_t i = 0; i < servers.size(); ++i) {
        const int index = watch.sweep.add(servers[i].address.c_str(), servers[i].port,
                                          core::libraryCode(servers[i].type));
        watch.indexes[i] = index;
        if (index >= 0)
            watch.placeOf[static_cast<std::size_t>(index)] = i;
    }
    for (;;) {
        const Clock::time_point now = Clock::now();
        for (std::size_t i = 0; i < servers.size(); ++i) {
            if (watch.next[i] == Clock::time_point::max() || watch.next[i] > now + kTurnSlack)
                continue;
            watch.next[i] = Clock::time_point::max();
            ++watch.asked[i];
            if (watch.indexes[i] < 0)
                watch.outcome(i);
            else
                watch.sweep.ask_again(watch.indexes[i]);
        }
        // A result while the sweep runs sets a turn an interval on at the soonest, so the sweep
        // hands back by then.
        const Clock::time_point soonest = *std::min_element(watch.next.begin(), watch.next.end());
        const Clock::time_point until = std::min(soonest, now + interval);
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
        const int asked =
            watch.sweep.run_for(static_cast<unsigned int>(std::clamp<long long>(left, 0, UINT_MAX)),
                                Watch::done, &watch);
        if (asked > 0)
            continue;
        const Clock::time_point turn = *std::min_element(watch.next.begin(), watch.next.end());
        if (turn == Clock::time_point::max())
            return;
        std::this_thread::sleep_until(turn);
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
