// SPDX-License-Identifier: GPL-3.0-or-later
// What a view of many servers shows of each game's status reply.
#include "kestrun/core/ServerSummary.h"

#include <memory>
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
