// SPDX-License-Identifier: GPL-3.0-or-later
// What a view of many servers shows of each game's status reply.
#include "kestrun/core/ServerSummary.h"

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "kestrun/StatusSweep.h"
#include "kestrun/testserver/TestServer.h"

namespace {

using namespace kestrun::core;
namespace ts = kestrun::testserver;

TEST(ServerSummary, EachGameNamesItsServerMapAndLimitWithItsOwnKeys) {
    struct Case {
        ts::Game game;
        GameType expected;
        const char* name;
        const char* map;
        int limit;
    };
    const std::vector<Case> cases = {
        {ts::Game::QuakeWorld, GameType::QuakeWorld, "qw name", "dm6", 16},
        {ts::Game::Quake2, GameType::Quake2, "q2 name", "q2dm1", 8},
        {ts::Game::Quake3, GameType::Quake3, "^1q3 name", "q3dm17", 12},
        {ts::Game::DarkPlaces, GameType::DarkPlaces, "dp name", "basement", 8},
    };
    std::vector<std::unique_ptr<ts::TestServer>> servers;
    kestrun::StatusSweep sweep;
    for (const Case& c : cases) {
        ts::Config config = ts::demoConfig(c.game);
        for (auto& [key, value] : config.keys) {
            if (key == "hostname" || key == "sv_hostname")
                value = c.name;
        }
        servers.push_back(std::make_unique<ts::TestServer>(config));
        sweep.add("127.0.0.1", servers.back()->port(), 0); // every game learnt from its reply
    }
    ASSERT_EQ(sweep.run(), static_cast<int>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const ts::Config config = servers[i]->config();
        const ServerSummary summary = summarize(sweep, static_cast<int>(i));
        EXPECT_EQ(summary.type, c.expected);
        EXPECT_EQ(summary.name, c.name);
        EXPECT_EQ(summary.players, static_cast<int>(config.players.size()));
        EXPECT_EQ(summary.map, c.map);
        EXPECT_EQ(summary.maxPlayers, c.limit);
    }
}

TEST(ServerSummary, TheReaderTakesTheFirstOfEachKeyCaseIgnoredAndTellsDarkPlacesByItsKeys) {
    using Pairs = std::vector<std::pair<std::string_view, std::string_view>>;
    struct Case {
        const char* what;
        GameType asked;
        Pairs pairs;
        int players;
        ServerSummary expected;
    };
    const std::vector<Case> cases = {
        {"QuakeWorld's map and limit",
         GameType::QuakeWorld,
         {{"maxclients", "16"}, {"map", "dm6"}, {"hostname", "qw"}, {"*version", "MVDSV"}},
         3,
         {GameType::QuakeWorld, "qw", "dm6", 3, 16}},
        {"the first of two names wins, whichever key",
         GameType::Quake3,
         {{"sv_hostname", "first"}, {"HOSTNAME", "second"}, {"MapName", "q3dm17"}, {"map", "x"}},
         0,
         {GameType::Quake3, "first", "q3dm17", 0, -1}},
        {"a limit that is no number is none; the next one counts",
         GameType::Quake3,
         {{"sv_maxclients", "many"}, {"maxclients", "-2"}, {"SV_MAXCLIENTS", "12"}},
         1,
         {GameType::Quake3, "", "", 1, 12}},
        {"DarkPlaces told by qcstatus",
         GameType::Quake3,
         {{"sv_hostname", "dp"}, {"qcstatus", ":dm:"}, {"mapname", "basement"}},
         2,
         {GameType::DarkPlaces, "dp", "basement", 2, -1}},
        {"DarkPlaces told by gameversion",
         GameType::Quake3,
         {{"gameversion", "20000"}},
         0,
         {GameType::DarkPlaces, "", "", 0, -1}},
        {"keys of the same length that are none of these",
         GameType::Quake3,
         {{"hostnamE_", "x"}, {"mapnam", "y"}, {"maxclient", "3"}, {"g_gametype", "0"}},
         0,
         {GameType::Quake3, "", "", 0, -1}},
        {"a QuakeWorld reply is QuakeWorld's whatever its keys",
         GameType::QuakeWorld,
         {{"gameversion", "1"}},
         0,
         {GameType::QuakeWorld, "", "", 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SummaryReader reader(c.asked);
        for (const auto& [key, value] : c.pairs)
            reader.pair(key, value);
        for (int i = 0; i < c.players; ++i)
            reader.player();
        const ServerSummary summary = reader.finish();
        EXPECT_EQ(summary.type, c.expected.type);
        EXPECT_EQ(summary.name, c.expected.name);
        EXPECT_EQ(summary.map, c.expected.map);
        EXPECT_EQ(summary.players, c.expected.players);
        EXPECT_EQ(summary.maxPlayers, c.expected.maxPlayers);
        EXPECT_EQ(summary.bots, c.expected.bots);
    }
}

// The keys of real replies: Nexuiz 2.5.2's status with 3 bots, OpenArena 0.8.8's status (which
// has no g_humanplayers) and its info reply (which has it), each with its players counted.
TEST(ServerSummary, BotsAreCountedOnlyWhereTheReplyTellsThem) {
    using Pairs = std::vector<std::pair<std::string_view, std::string_view>>;
    const Pairs nexuiz = {{"gamename", "Nexuiz"},   {"modname", "data"},
                          {"gameversion", "20000"}, {"sv_maxclients", "8"},
                          {"clients", "3"},         {"bots", "3"},
                          {"mapname", "basement"},  {"hostname", "Test DP"},
                          {"protocol", "3"},        {"qcstatus", "dm:2.5.2::score!!"}};
    const Pairs openArenaStatus = {{"sv_hostname", "Test OA"}, {"sv_maxclients", "12"},
                                   {"bot_minplayers", "0"},    {"gamename", "baseoa"},
                                   {"g_maxGameClients", "0"},  {"mapname", "oa_dm1"}};
    const Pairs openArenaInfo = {{"sv_maxclients", "12"}, {"g_humanplayers", "0"},
                                 {"clients", "2"},        {"mapname", "oa_dm1"},
                                 {"hostname", "Test OA"}, {"gamename", "Quake3Arena"}};
    struct Case {
        const char* what;
        Pairs pairs;
        int players;
        std::optional<int> bots;
        int humans;
    };
    const std::vector<Case> cases = {
        {"Nexuiz: bots 3 of 3", nexuiz, 3, 3, 0},
        {"OpenArena's status: nothing told, all count as humans", openArenaStatus, 2, {}, 2},
        {"ioquake3's g_humanplayers 0 of 2", openArenaInfo, 2, 2, 0},
        {"ioquake3's g_humanplayers 1 of 3", {{"g_humanplayers", "1"}}, 3, 2, 1},
        {"the first of two bots keys counts", {{"bots", "1"}, {"BOTS", "2"}}, 4, 1, 3},
        {"bots beside g_humanplayers win", {{"g_humanplayers", "3"}, {"bots", "1"}}, 5, 1, 4},
        {"more bots than players: none told", {{"bots", "9"}}, 8, {}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SummaryReader reader(GameType::Quake3);
        for (const auto& [key, value] : c.pairs)
            reader.pair(key, value);
        for (int i = 0; i < c.players; ++i)
            reader.player();
        const ServerSummary summary = reader.finish();
        EXPECT_EQ(summary.bots, c.bots);
        EXPECT_EQ(humansOf(summary), c.humans);
    }
}

// Only what the reply tells: DarkPlaces' bots, else ioquake3's humans; nothing for nonsense.
TEST(ServerSummary, BotsToldOnlyByANumberThatFitsThePlayers) {
    struct Case {
        std::optional<std::string_view> bots;
        std::optional<std::string_view> humans;
        int players;
        std::optional<int> count;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, 5, std::nullopt},
        {"2", std::nullopt, 5, 2},
        {std::nullopt, "3", 5, 2},
        {"1", "3", 5, 1}, // bots said outright wins
        {std::nullopt, "0", 4, 4},
        {"6", std::nullopt, 5, std::nullopt}, // more bots than players
        {std::nullopt, "7", 5, std::nullopt},
        {"-1", std::nullopt, 5, std::nullopt},
        {"2x", std::nullopt, 5, std::nullopt},
        {"", "", 5, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(botsTold(c.bots, c.humans, c.players), c.count)
            << c.bots.value_or("-") << " " << c.humans.value_or("-") << " " << c.players;
}

TEST(ServerSummary, NothingIsSaidOfAServerThatDidNotAnswer) {
    kestrun::StatusSweep sweep;
    sweep.add("0.0.0.0", 27960, 3);
    sweep.run();
    const ServerSummary summary = summarize(sweep, 0);
    EXPECT_EQ(summary.type, GameType::Unknown);
    EXPECT_TRUE(summary.name.empty());
    EXPECT_EQ(summary.maxPlayers, -1);
    EXPECT_EQ(sweptGameType(sweep, 0), GameType::Unknown);
}

} // namespace
