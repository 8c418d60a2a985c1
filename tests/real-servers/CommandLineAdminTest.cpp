// SPDX-License-Identifier: GPL-3.0-or-later
// kestrun-query's actions against real dedicated servers: a ban added, listed, removed and gone
// from the list; a word said that the server's console prints; the maps listed; the map changed
// and changed back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "ServersEnvironment.h"
#include "support/ChildProcess.h"
#include "support/JsonReader.h"

#ifndef KESTRUN_QUERY_EXECUTABLE
#error "KESTRUN_QUERY_EXECUTABLE must name the kestrun-query executable"
#endif

namespace kestrun::realservers {
namespace {

using query::test::ChildResult;
using query::test::Json;

// The command log goes into a folder of the test's own.
const std::string& StateFolder() {
    static const std::string folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kestrun-admin-state-XXXXXX").string();
        return ::mkdtemp(pattern.data()) ? pattern : std::string("/nonexistent");
    }();
    return folder;
}

ChildResult Query(const std::vector<std::string>& arguments) {
    return query::test::runChild(KESTRUN_QUERY_EXECUTABLE, arguments,
                                 {"PATH=/usr/bin:/bin", "LC_ALL=C",
                                  "XDG_STATE_HOME=" + StateFolder(),
                                  std::string("KESTRUN_RCON_PASSWORD=") + kRconPassword});
}

const char* TypeName(Game game) {
    switch (game) {
    case Game::OpenArena:
        return "q3";
    case Game::QuakeWorld:
        return "qw";
    case Game::DarkPlaces:
        break;
    }
    return "dp";
}

// Requests a run makes: DarkPlaces' secure rcon asks for a challenge before each command.
int Requests(Game game, int commands) {
    return game == Game::DarkPlaces ? 2 * commands : commands;
}

class Admin : public OnRealServer {
protected:
    ChildResult Run(std::vector<std::string> words, int commands = 1, bool json = false) {
        Server().Pace(Requests(TheGame(), commands));
        std::vector<std::string> arguments = {"--type", TypeName(TheGame())};
        if (json)
            arguments.push_back("--json");
        arguments.push_back(Address());
        arguments.insert(arguments.end(), words.begin(), words.end());
        return Query(arguments);
    }

    // The targets of the server's ban list.
    std::vector<std::string> Bans() {
        ChildResult result = Run({"bans"}, 1, true);
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        std::optional<Json> json = query::test::parseJson(result.out);
        std::vector<std::string> targets;
        if (!json || query::test::member(*json, "bans") == nullptr) {
            ADD_FAILURE() << result.out;
            return targets;
        }
        for (const Json& ban : *query::test::member(*json, "bans"))
            targets.push_back(query::test::latin1(*query::test::member(ban, "target")));
        return targets;
    }

    // The map the status reply names, asked until it is `map` or ten seconds have gone.
    bool MapBecomes(const std::string& map) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            Server().Pace(1);
            ChildResult status =
                Query({"--type", TypeName(TheGame()), "--json", Address(), "status"});
            if (std::optional<Json> json = query::test::parseJson(status.out))
                for (const Json& pair : *query::test::member(*json, "keys"))
                    if (const std::string key =
                            query::test::latin1(*query::test::member(pair, "key"));
                        (key == "mapname" || key == "map") &&
                        query::test::latin1(*query::test::member(pair, "value")) == map)
                        return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        return false;
    }
};

// OpenArena's engine bans until the ban is removed; mvdsv and Nexuiz take ten minutes.
TEST_P(Admin, ABanIsListedThenRemoved) {
    std::vector<std::string> ban = {"ban", "10.9.8.7"};
    if (TheGame() != Game::OpenArena)
        ban.insert(ban.end(), {"--for", "10m"});
    ChildResult added = Run(ban, 2);
    EXPECT_EQ(added.exitStatus, 0) << added.err << added.out;
    EXPECT_NE(added.out.find(" now shows 10.9.8.7.\n"), std::string::npos) << added.out;

    std::vector<std::string> bans = Bans();
    const std::string listed = TheGame() == Game::OpenArena ? "10.9.8.7/32" : "10.9.8.7";
    EXPECT_NE(std::find(bans.begin(), bans.end(), listed), bans.end())
        << testing::PrintToString(bans);

    ChildResult removed = Run({"unban", "10.9.8.7"}, TheGame() == Game::DarkPlaces ? 3 : 2);
    EXPECT_EQ(removed.exitStatus, 0) << removed.err << removed.out;
    EXPECT_NE(removed.out.find(" no longer shows 10.9.8.7.\n"), std::string::npos) << removed.out;
    bans = Bans();
    EXPECT_EQ(std::find(bans.begin(), bans.end(), listed), bans.end())
        << testing::PrintToString(bans);
}

// What is said reaches the server's console, which its log keeps.
TEST_P(Admin, SayReachesTheServer) {
    const std::string words = "kestrun said " + std::to_string(::getpid());
    ChildResult said = Run({"say", words});
    EXPECT_EQ(said.exitStatus, 0) << said.err;
    bool logged = false;
    for (int i = 0; i < 20 && !logged; ++i) {
        logged = Server().LogTail(200).find(words) != std::string::npos;
        if (!logged)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(logged) << Server().LogTail(20);
}

TEST_P(Admin, MapsAreListedWhereRconCanListThem) {
    ChildResult maps = Run({"maps"}, 1, true);
    if (TheGame() == Game::QuakeWorld) {
        EXPECT_EQ(maps.exitStatus, 4);
        EXPECT_EQ(maps.err, "kestrun-query: QuakeWorld servers do not let ordinary rcon list "
                            "their files: type the map's name.\n");
        return;
    }
    ASSERT_EQ(maps.exitStatus, 0) << maps.err;
    std::optional<Json> json = query::test::parseJson(maps.out);
    ASSERT_TRUE(json.has_value()) << maps.out;
    std::vector<std::string> names;
    for (const Json& map : *query::test::member(*json, "maps"))
        names.push_back(query::test::latin1(map));
    const std::string current = TheGame() == Game::OpenArena ? openarena::kMap : darkplaces::kMap;
    EXPECT_NE(std::find(names.begin(), names.end(), current), names.end())
        << testing::PrintToString(names);
    EXPECT_GT(names.size(), 1u);
}

// Last: the map changes and comes back, the players reconnecting.
TEST_P(Admin, TheMapChangesAndBack) {
    const std::string home = TheGame() == Game::OpenArena    ? openarena::kMap
                             : TheGame() == Game::QuakeWorld ? quakeworld::kMap
                                                             : darkplaces::kMap;
    std::string other = home; // mvdsv has the one map here: it loads it again
    if (TheGame() != Game::QuakeWorld) {
        ChildResult maps = Run({"maps"}, 1, true);
        std::optional<Json> json = query::test::parseJson(maps.out);
        ASSERT_TRUE(json.has_value()) << maps.out;
        for (const Json& map : *query::test::member(*json, "maps"))
            if (query::test::latin1(map) != home) {
                other = query::test::latin1(map);
                break;
            }
        ASSERT_NE(other, home);
    }
    ChildResult away = Run({"map", other});
    EXPECT_EQ(away.exitStatus, 0) << away.err;
    EXPECT_TRUE(MapBecomes(other)) << Server().LogTail(20);
    ChildResult back = Run({"map", home});
    EXPECT_EQ(back.exitStatus, 0) << back.err;
    EXPECT_TRUE(MapBecomes(home)) << Server().LogTail(20);
}

INSTANTIATE_TEST_SUITE_P(RealServers, Admin,
                         ::testing::Values(Target{Game::OpenArena}, Target{Game::QuakeWorld},
                                           Target{Game::DarkPlaces}),
                         ParamName);

} // namespace
} // namespace kestrun::realservers
