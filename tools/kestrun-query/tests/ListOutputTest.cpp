#include "ListOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/JsonReader.h"

namespace kestrun::query {
namespace {

ServerResult answered(std::string address, std::uint16_t port, GameType type) {
    ServerResult result;
    result.server = {std::move(address), port, GameType::Unknown};
    result.ok = true;
    result.pingMs = 7;
    result.status.type = type;
    result.status.address = result.server.address;
    result.status.port = port;
    result.status.keys = {{"mapname", "q3dm17"}, {"sv_hostname", "^1Arena"}};
    result.status.players = {{"Sarge", 14, 63}, {"^4Blue^7Bot", 8, 0}};
    result.summary = {type, "^1Arena", "q3dm17", 2, 12};
    return result;
}

ServerResult silent(std::string address, std::uint16_t port, GameType type) {
    ServerResult result;
    result.server = {std::move(address), port, type};
    result.error = "no reply";
    return result;
}

TEST(ListOutput, PrometheusTextFormat) {
    ServerResult noLimit = answered("::1", 26000, GameType::DarkPlaces);
    noLimit.summary.maxPlayers = -1;
    noLimit.summary.players = 0;
    noLimit.pingMs = 1234;
    const std::vector<ServerResult> results = {
        answered("127.0.0.1", 27960, GameType::Quake3),
        silent("we\"ird\\name\n.invalid", 27500, GameType::QuakeWorld),
        noLimit,
        silent("10.0.0.9", 27960, GameType::Unknown),
    };
    EXPECT_EQ(renderPrometheus(results),
              "# HELP kestrun_up Whether the game server answered the status request (1) or not "
              "(0).\n"
              "# TYPE kestrun_up gauge\n"
              "kestrun_up{server=\"127.0.0.1:27960\",game=\"q3\"} 1\n"
              "kestrun_up{server=\"we\\\"ird\\\\name\\n.invalid:27500\",game=\"qw\"} 0\n"
              "kestrun_up{server=\"[::1]:26000\",game=\"dp\"} 1\n"
              "kestrun_up{server=\"10.0.0.9:27960\",game=\"auto\"} 0\n"
              "# HELP kestrun_players Players the game server lists in its status reply, bots "
              "included.\n"
              "# TYPE kestrun_players gauge\n"
              "kestrun_players{server=\"127.0.0.1:27960\",game=\"q3\"} 2\n"
              "kestrun_players{server=\"[::1]:26000\",game=\"dp\"} 0\n"
              "# HELP kestrun_max_players The game server's player limit (maxclients, "
              "sv_maxclients).\n"
              "# TYPE kestrun_max_players gauge\n"
              "kestrun_max_players{server=\"127.0.0.1:27960\",game=\"q3\"} 12\n"
              "# HELP kestrun_ping_seconds Time from the last status request to the game "
              "server's reply.\n"
              "# TYPE kestrun_ping_seconds gauge\n"
              "kestrun_ping_seconds{server=\"127.0.0.1:27960\",game=\"q3\"} 0.007\n"
              "kestrun_ping_seconds{server=\"[::1]:26000\",game=\"dp\"} 1.234\n");
    // Every family is declared even when no server answered.
    const std::string none = renderPrometheus({});
    for (const char* name :
         {"kestrun_up", "kestrun_players", "kestrun_max_players", "kestrun_ping_seconds"})
        EXPECT_NE(none.find(std::string("# TYPE ") + name + " gauge\n"), std::string::npos);
}

TEST(ListOutput, JsonLinePerServer) {
    const struct {
        ServerResult result;
        std::vector<std::string> members;
        std::string type;
    } cases[] = {
        {answered("localhost", 27960, GameType::Quake3),
         {"address", "port", "type", "ok", "ping_ms", "keys", "players"},
         "q3"},
        {silent("192.0.2.1", 27500, GameType::QuakeWorld),
         {"address", "port", "type", "ok", "ping_ms", "error"},
         "qw"},
        {silent("192.0.2.2", 27960, GameType::Unknown),
         {"address", "port", "type", "ok", "ping_ms", "error"},
         "auto"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result.server.address);
        const std::string line = renderResultJson(c.result);
        ASSERT_TRUE(line.ends_with("}\n")) << line;
        EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
        std::optional<test::Json> json = test::parseJson(line);
        ASSERT_TRUE(json.has_value()) << line;
        EXPECT_EQ(test::memberNames(*json), c.members);
        EXPECT_EQ(test::latin1(*test::member(*json, "address")), c.result.server.address);
        EXPECT_EQ(test::member(*json, "port")->get<int>(), c.result.server.port);
        EXPECT_EQ(test::latin1(*test::member(*json, "type")), c.type);
        EXPECT_EQ(test::member(*json, "ok")->get<bool>(), c.result.ok);
        const test::Json& ping = *test::member(*json, "ping_ms");
        if (c.result.ok) {
            EXPECT_EQ(ping.get<int>(), 7);
            EXPECT_EQ(test::member(*json, "players")->size(), 2u);
            EXPECT_EQ(test::member(*json, "keys")->size(), 2u);
        } else {
            EXPECT_TRUE(ping.is_null());
            EXPECT_EQ(test::latin1(*test::member(*json, "error")), "no reply");
        }
    }
}

TEST(ListOutput, TextOfAServerThatDidNotAnswerIsOneLine) {
    EXPECT_EQ(renderResultText(silent("127.0.0.1", 27961, GameType::Quake3)),
              "127.0.0.1:27961: no reply\n");
    ServerResult refused = silent("::1", 26000, GameType::DarkPlaces);
    refused.error = "refused:\x1b[2J nothing listens";
    EXPECT_EQ(renderResultText(refused), "[::1]:26000: refused:?[2J nothing listens\n");
    const ServerResult up = answered("h.example", 27960, GameType::Quake3);
    EXPECT_EQ(renderResultText(up), renderStatusText(up.status));
    EXPECT_TRUE(renderResultText(up).starts_with("Quake 3: Arena server at h.example:27960\n"));
}

WatchedState state(bool ok, std::string map = {}, std::vector<std::string> players = {}) {
    return {ok, std::move(map), std::move(players)};
}

TEST(ListOutput, WatchTellsWhatChanged) {
    using Changes = std::vector<std::string_view>;
    const WatchedState up = state(true, "q3dm17", {"Bob", "Sarge"});
    const struct {
        const char* name;
        std::optional<WatchedState> before;
        WatchedState now;
        Changes changed;
    } cases[] = {
        {"first round, down", std::nullopt, state(false), {"state"}},
        {"first round, up", std::nullopt, up, {"state", "map", "players"}},
        {"unchanged", up, up, {}},
        {"still down", state(false), state(false), {}},
        {"new map", up, state(true, "q3dm7", {"Bob", "Sarge"}), {"map"}},
        {"one joined", up, state(true, "q3dm17", {"Bob", "Eve", "Sarge"}), {"players"}},
        {"one renamed", up, state(true, "q3dm17", {"Bob", "Sarge2"}), {"players"}},
        {"map and players", up, state(true, "q3dm7", {}), {"map", "players"}},
        {"went down", up, state(false), {"state"}},
        {"came back as it was", state(false), up, {"state", "map", "players"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(changes(c.before, c.now), c.changed);
    }
}

TEST(ListOutput, WatchedStateIsWhoPlaysNotInWhatOrder) {
    ServerResult one = answered("h", 1, GameType::Quake3);
    ServerResult other = one;
    std::swap(other.status.players[0], other.status.players[1]);
    other.status.players[0].score = 99;
    other.status.players[0].ping = 5;
    other.pingMs = 300;
    EXPECT_EQ(watchedState(one), watchedState(other));
    EXPECT_EQ(watchedState(one).players, (std::vector<std::string>{"Sarge", "^4Blue^7Bot"}));
    EXPECT_EQ(watchedState(one).map, "q3dm17");
    EXPECT_FALSE(watchedState(silent("h", 1, GameType::Quake3)).ok);
}

TEST(ListOutput, WatchLine) {
    const auto time = std::chrono::system_clock::time_point(std::chrono::seconds(1797000005));
    const std::vector<std::string_view> changed = {"state", "map"};
    const std::string up = renderWatchJson(answered("h", 27960, GameType::Quake3), changed, time);
    std::optional<test::Json> json = test::parseJson(up);
    ASSERT_TRUE(json.has_value()) << up;
    EXPECT_EQ(test::memberNames(*json),
              (std::vector<std::string>{"time", "address", "port", "type", "ok", "ping_ms", "name",
                                        "map", "max_players", "players", "changed"}));
    EXPECT_EQ(test::latin1(*test::member(*json, "time")), "2026-12-11T14:40:05Z");
    EXPECT_EQ(test::latin1(*test::member(*json, "name")), "^1Arena");
    EXPECT_EQ(test::latin1(*test::member(*json, "map")), "q3dm17");
    EXPECT_EQ(test::member(*json, "max_players")->get<int>(), 12);
    EXPECT_EQ(test::member(*json, "players")->size(), 2u);
    EXPECT_EQ(*test::member(*json, "changed"), test::Json::parse(R"(["state", "map"])"));

    ServerResult noLimit = answered("h", 27960, GameType::Quake3);
    noLimit.summary.maxPlayers = -1;
    json = test::parseJson(renderWatchJson(noLimit, changed, time));
    ASSERT_TRUE(json.has_value());
    EXPECT_TRUE(test::member(*json, "max_players")->is_null());

    const std::string down =
        renderWatchJson(silent("h", 27960, GameType::Quake3), {{"state"}}, time);
    json = test::parseJson(down);
    ASSERT_TRUE(json.has_value()) << down;
    EXPECT_EQ(test::memberNames(*json),
              (std::vector<std::string>{"time", "address", "port", "type", "ok", "ping_ms", "error",
                                        "changed"}));
}

} // namespace
} // namespace kestrun::query
