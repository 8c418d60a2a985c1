// SPDX-License-Identifier: GPL-3.0-or-later
// The core's administration commands sent to real servers through libkestrun, and their replies
// read back by the core's parsers: who is who, a ban added and removed, say, the maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ServersEnvironment.h"
#include "kestrun/CQServer.h"
#include "kestrun/core/AdminReplies.h"
#include "kestrun/core/Administration.h"
#include "kestrun/core/ColourCodes.h"
#include "kestrun/core/ReplyHead.h"

namespace kestrun::realservers {
namespace {

using namespace std::chrono_literals;
using core::GameType;

GameType TypeOf(Game game) {
    switch (game) {
    case Game::OpenArena:
        return GameType::Quake3;
    case Game::QuakeWorld:
        return GameType::QuakeWorld;
    case Game::DarkPlaces:
        break;
    }
    return GameType::DarkPlaces;
}

class Admin : public OnRealServer {
protected:
    void SetUp() override {
        OnRealServer::SetUp();
        handle_.set_type(core::libraryCode(Type()));
        ASSERT_EQ(handle_.set_address(Host().c_str()), 0);
        handle_.set_udp_port(Server().port());
        handle_.set_rcon_password(kRconPassword);
    }

    GameType Type() const { return TypeOf(TheGame()); }

    // The whole reply to `command` without its head; fails the case when there is none.
    std::string Send(const core::AdminCommand& command) {
        EXPECT_TRUE(command) << command.refusal;
        Server().Pace();
        if (handle_.rcon(command.command.c_str()) == nullptr)
            return {};
        std::size_t length = 0;
        bool cut = false;
        const char* reply = handle_.get_reply(length, cut);
        if (reply == nullptr)
            return {};
        return std::string(core::withoutPrintHead(std::string_view(reply, length), Type()));
    }

    std::vector<core::Ban> Bans() {
        return core::parseBans(Send(core::listBansCommand(Type())), Type());
    }

    std::string CurrentMap() {
        Server().Pace();
        if (handle_.get_keys() != 0)
            return {};
        const char* map = handle_.get_key(TheGame() == Game::QuakeWorld ? "map" : "mapname");
        return map == nullptr ? std::string() : std::string(map);
    }

    // Waits, at most `limit`, until the status query shows `map`.
    bool ShowsMap(const std::string& map, std::chrono::seconds limit = 30s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (CurrentMap() == map)
                return true;
            std::this_thread::sleep_for(500ms);
        }
        return false;
    }

    CQServer handle_{3, "127.0.0.1", 0, ""};
};

TEST_P(Admin, StatusNamesEachPlayerOfTheStatusQuery) {
    const std::string reply = Send(core::playerStatusCommand(Type()));
    const std::vector<core::StatusPlayer> rows = core::parsePlayerStatus(reply, Type());

    Server().Pace();
    ASSERT_EQ(handle_.get_players(), 0);
    std::size_t queried = 0;
    for (const PlayerRecord& player : handle_.players) {
        if (player.name[0] == '\0')
            break;
        ++queried;
        const auto row = core::matchStatusPlayer(rows, player.name, player.userid, Type());
        ASSERT_TRUE(row.has_value()) << player.name << " unmatched in:\n" << reply;
        EXPECT_TRUE(rows[*row].bot) << rows[*row].address << " in:\n" << reply;
        EXPECT_GE(rows[*row].id, 0);
        EXPECT_EQ(core::banAddressOf(rows[*row].address), "");
    }
    EXPECT_EQ(rows.size(), queried) << reply;
    switch (TheGame()) {
    case Game::OpenArena:
        EXPECT_EQ(queried, openarena::kBots.size());
        break;
    case Game::DarkPlaces:
        EXPECT_EQ(queried, static_cast<std::size_t>(darkplaces::kBots));
        break;
    case Game::QuakeWorld:
        // No client joins mvdsv here: its listing has only its heading.
        EXPECT_EQ(queried, 0u);
        EXPECT_NE(reply.find("name               ping frags   id"), std::string::npos) << reply;
        break;
    }
}

// Each ban the case adds, of an address and of a range, for each duration the engine can do, is
// listed and then removed by the case itself.
TEST_P(Admin, ABanIsListedThenRemoved) {
    const core::AdminAbilities can = core::adminAbilities(Type());
    struct Target {
        std::string given;
        std::string listed;
    };
    const bool bits = TheGame() == Game::OpenArena;
    const Target targets[] = {{"10.9.8.7", bits ? "10.9.8.7/32" : "10.9.8.7"},
                              {bits ? "10.9.0.0/16" : "10.9.8", bits ? "10.9.0.0/16" : "10.9.8"}};
    std::vector<core::BanDuration> durations;
    if (can.permanentBans)
        durations.push_back(core::BanDuration{});
    if (can.temporaryBans)
        durations.push_back(core::BanDuration{600s});
    ASSERT_FALSE(durations.empty());

    for (const Target& target : targets) {
        for (const core::BanDuration& duration : durations) {
            SCOPED_TRACE(target.given + " for " + core::describeBanDuration(duration));
            const auto find = [&](const std::vector<core::Ban>& bans) {
                return std::find_if(bans.begin(), bans.end(), [&](const core::Ban& ban) {
                    return ban.target == target.listed;
                });
            };
            std::vector<core::Ban> bans = Bans();
            ASSERT_EQ(find(bans), bans.end()) << "a ban left by an earlier run";

            Send(core::banCommand(target.given, duration, Type()));
            bans = Bans();
            const auto listed = find(bans);
            ASSERT_NE(listed, bans.end()) << "the ban is not listed";
            if (duration) {
                ASSERT_TRUE(listed->secondsLeft.has_value());
                EXPECT_GT(*listed->secondsLeft, 500);
                EXPECT_LE(*listed->secondsLeft, 600);
            } else {
                EXPECT_FALSE(listed->secondsLeft.has_value());
            }
            EXPECT_EQ(listed->number.has_value(), can.unbanByNumber);
            const std::string removal =
                listed->number ? std::to_string(*listed->number) : listed->target;
            Send(core::unbanCommand(removal, Type()));

            bans = Bans();
            EXPECT_EQ(find(bans), bans.end()) << "the ban is still listed";
        }
    }
}

// What the server prints of it: mvdsv and Nexuiz the line their players see, in their log;
// OpenArena's dedicated server logs no chat but answers the rcon with the line it sent.
TEST_P(Admin, SayReachesTheServer) {
    const std::string text = "Kestrun says hello, all! (test 7)";
    std::string shown;
    switch (TheGame()) {
    case Game::OpenArena:
    case Game::QuakeWorld:
        shown = "console: " + text;
        break;
    case Game::DarkPlaces:
        shown = "<" + std::string(darkplaces::kHostname) + "> " + text;
        break;
    }
    const auto printed = [&] {
        std::istringstream log(Server().LogTail(400));
        for (std::string line; std::getline(log, line);) {
            if (line.ends_with(shown) || line.ends_with(shown + " "))
                return true;
        }
        return false;
    };
    const std::string reply = Send(core::sayCommand(text, Type()));
    if (TheGame() == Game::OpenArena) {
        EXPECT_EQ(reply, shown + "\n");
        return;
    }
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (!printed() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(printed()) << shown << " not in:\n" << Server().LogTail(20);
}

TEST_P(Admin, TheMapListHoldsTheCurrentMap) {
    const core::AdminCommand list = core::listMapsCommand(Type());
    if (!core::adminAbilities(Type()).listsMaps) {
        EXPECT_FALSE(list);
        EXPECT_NE(list.refusal.find("type the map's name"), std::string::npos);
        return;
    }
    const std::string current = CurrentMap();
    ASSERT_FALSE(current.empty());
    const std::vector<std::string> maps = core::parseMaps(Send(list), Type());
    EXPECT_NE(std::find(maps.begin(), maps.end(), current), maps.end()) << current;
    EXPECT_GT(maps.size(), 1u);
}

TEST_P(Admin, TheCommandListNamesTheEnginesCommands) {
    const std::string reply = Send(core::listCommandsCommand(Type()));
    const std::vector<std::string> names = core::parseCommandNames(reply, Type());
    for (const char* name : {"say", "status", "map", "cmdlist"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end())
            << name << " not among " << names.size() << " names of:\n"
            << reply.substr(0, 600);
    EXPECT_GT(names.size(), 50u);
}

// Last of the cases: the map changes to another of the list and back, as the status query shows.
TEST_P(Admin, TheMapChangesAndBack) {
    if (!core::adminAbilities(Type()).listsMaps)
        GTEST_SKIP() << "mvdsv has only the test's own map";
    const std::string current = CurrentMap();
    const std::vector<std::string> maps =
        core::parseMaps(Send(core::listMapsCommand(Type())), Type());
    const auto other = std::find_if(maps.begin(), maps.end(),
                                    [&](const std::string& map) { return map != current; });
    ASSERT_NE(other, maps.end());
    const bool keep = core::canChangeMapKeepingPlayers(Type());

    Send(core::changeMapCommand(*other, keep, Type()));
    EXPECT_TRUE(ShowsMap(*other)) << *other << " not shown; still " << CurrentMap();

    Send(core::changeMapCommand(current, keep, Type()));
    EXPECT_TRUE(ShowsMap(current)) << current << " not shown again";
    if (TheGame() == Game::OpenArena) {
        EXPECT_TRUE(Server().WaitUntilReady()) << "the bots did not come back";
    }
}

INSTANTIATE_TEST_SUITE_P(RealServers, Admin,
                         ::testing::Values(Target{Game::OpenArena}, Target{Game::QuakeWorld},
                                           Target{Game::DarkPlaces}),
                         ParamName);

} // namespace
} // namespace kestrun::realservers
