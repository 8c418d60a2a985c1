// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ResultFixtures.h"
#include "support/JsonReader.h"

namespace kestrun::query {
namespace {

// Checks how server results are rendered as JSON lines, plain text and watch lines, and how a
// watch decides what to report. Results come from the fixtures answered and silent; the tests
// adjust a field or two where a case needs it, then compare the output exactly or parse it back.
// watchedState reduces a result to what counts as a change, changes compares two such states, and
// names like those it yields are what the two renderWatch functions take as their list of changes.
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
        // The first newline must also be the last character, so a record can never spread over two
        // lines of a JSON Lines stream.
        EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
        std::optional<test::Json> json = test::parseJson(line);
        ASSERT_TRUE(json.has_value()) << line;
        // Comparing vectors pins the order of the members as well as their names: an answer ends
        // in keys and players, a failure in error.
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
            // A server that gave no reply still has the ping_ms member, as null, so a reader need
            // not test for its presence.
            EXPECT_TRUE(ping.is_null());
            EXPECT_EQ(test::latin1(*test::member(*json, "error")), "no reply");
        }
    }
}

TEST(ListOutput, TextOfAServerThatDidNotAnswerIsOneLine) {
    EXPECT_EQ(renderResultText(silent("127.0.0.1", 27961, GameType::Quake3)),
              "127.0.0.1:27961: no reply\n");
    ServerResult refused = silent("::1", 26000, GameType::DarkPlaces);
    // An escape byte in the error must come out as "?", so that the terminal shows "[2J" as text
    // and does not clear its screen.
    refused.error = "refused:\x1b[2J nothing listens";
    // An IPv6 address gets brackets, since in "::1:26000" the port could not be told from the
    // address.
    EXPECT_EQ(renderResultText(refused), "[::1]:26000: refused:?[2J nothing listens\n");
    const ServerResult up = answered("h.example", 27960, GameType::Quake3);
    EXPECT_EQ(renderResultText(up), renderStatusText(up.status));
    EXPECT_TRUE(renderResultText(up).starts_with("Quake 3: Arena server at h.example:27960\n"));
}

// With the defaults, state(false) is a server that is down, with no map and no players.
WatchedState state(bool ok, std::string map = {}, std::vector<std::string> players = {}) {
    return {ok, std::move(map), std::move(players)};
}

TEST(ListOutput, WatchTellsWhatChanged) {
    using Changes = std::vector<std::string_view>;
    // Serves as the earlier state in some cases and the new one in others. Going from it to
    // state(false) reports "state" alone, although the map and the players vanish too; coming back
    // reports all three, although they are the same as before.
    const WatchedState up = state(true, "q3dm17", {"Bob", "Sarge"});
    const struct {
        const char* name;
        // Empty in the first round, when there is nothing to compare with: even a server that is
        // down then counts as a change.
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
    // The two players change places, and the one now in front gets another score and ping; none of
    // this may count as a change.
    std::swap(other.status.players[0], other.status.players[1]);
    other.status.players[0].score = 99;
    other.status.players[0].ping = 5;
    other.pingMs = 300;
    EXPECT_EQ(watchedState(one), watchedState(other));
    // Both orders give this one list, ascending by byte: "S" is 0x53 and "^" is 0x5E. The names
    // keep their colour codes.
    EXPECT_EQ(watchedState(one).players, (std::vector<std::string>{"Sarge", "^4Blue^7Bot"}));
    EXPECT_EQ(watchedState(one).map, "q3dm17");
    EXPECT_FALSE(watchedState(silent("h", 1, GameType::Quake3)).ok);
}

TEST(ListOutput, WatchLine) {
    // A fixed time keeps the expected text constant: 1797000005 leaves 52805 seconds after whole
    // days of 86400, which is 14:40:05 in UTC.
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
    // A limit of -1 stands for none known: JSON gives null for it, and the text line leaves out
    // the "/12" part.
    noLimit.summary.maxPlayers = -1;
    json = test::parseJson(renderWatchJson(noLimit, changed, time));
    ASSERT_TRUE(json.has_value());
    EXPECT_TRUE(test::member(*json, "max_players")->is_null());

    const std::string down =
        renderWatchJson(silent("h", 27960, GameType::Quake3), {{"state"}}, time);
    json = test::parseJson(down);
    ASSERT_TRUE(json.has_value()) << down;
    // A server that is down has error in place of name, map, max_players and players, while
    // changed stays last.
    EXPECT_EQ(test::memberNames(*json),
              (std::vector<std::string>{"time", "address", "port", "type", "ok", "ping_ms", "error",
                                        "changed"}));
}

// The line a person reads: the server as given, its name and map as the game draws them.
TEST(ListOutput, WatchLineOfText) {
    const auto time = std::chrono::system_clock::time_point(std::chrono::seconds(1797000005));
    ServerResult noLimit = answered("::1", 26000, GameType::DarkPlaces);
    // Drawn without colours, "^x0F0" disappears, "^^" becomes a single "^" and the escape byte
    // becomes "?", which gives "Green^Box?"; "dm^1x" becomes "dmx" in the same way. The 0 and -1
    // print as "0 players", with no limit.
    noLimit.summary = {GameType::DarkPlaces, "^x0F0Green^^Box\x1b", "dm^1x", 0, -1};
    ServerResult refused = silent("h", 27500, GameType::QuakeWorld);
    refused.error = "refused: nothing listens on that port";
    const struct {
        ServerResult result;
        std::vector<std::string_view> changed;
        // True keeps the colour codes in the name, so the same server prints as "^1Arena" and not
        // as "Arena".
        bool raw;
        std::string line;
    } cases[] = {
        {answered("h", 27960, GameType::Quake3),
         {"state", "map", "players"},
         false,
         "2026-12-11T14:40:05Z h:27960 q3 up: \"Arena\" on q3dm17, 2/12 players, 7 ms; changed: "
         "state, map, players\n"},
        {answered("h", 27960, GameType::Quake3),
         {"map"},
         true,
         "2026-12-11T14:40:05Z h:27960 q3 up: \"^1Arena\" on q3dm17, 2/12 players, 7 ms; changed: "
         "map\n"},
        {noLimit,
         {"players"},
         false,
         "2026-12-11T14:40:05Z [::1]:26000 dp up: \"Green^Box?\" on dmx, 0 players, 7 ms; "
         "changed: players\n"},
        {refused,
         {"state"},
         false,
         "2026-12-11T14:40:05Z h:27500 qw down: refused: nothing listens on that port; changed: "
         "state\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(renderWatchText(c.result, c.changed, time, c.raw), c.line);
    }
}

} // namespace
} // namespace kestrun::query
