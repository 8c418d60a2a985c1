// SPDX-License-Identifier: GPL-3.0-or-later
// The administration commands composed by the core, sent through libkestrun to the test server on
// 127.0.0.1 speaking each engine's dialect (Quake 2 and ioquake3's older status too, which no real
// server of the tests prints), and the replies read back by the core's parsers.
#include <algorithm>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kestrun/CQServer.h"
#include "kestrun/core/AdminReplies.h"
#include "kestrun/core/Administration.h"
#include "kestrun/core/ReplyHead.h"
#include "kestrun/testserver/TestServer.h"

namespace {

using namespace std::chrono_literals;
namespace core = kestrun::core;
namespace ts = kestrun::testserver;
using core::GameType;

struct Dialect {
    const char* name;
    ts::Game game;
    GameType type;
    ts::Quake3Status quake3Status;
    const char* mapKey;
    // The test server kicks by user id, name or DarkPlaces' "# N", not yet by ioquake3's
    // "clientkick" or Quake 2's slot.
    bool testServerKicks;
};

void PrintTo(const Dialect& d, std::ostream* out) {
    *out << d.name;
}

const Dialect kDialects[] = {
    {"QuakeWorld", ts::Game::QuakeWorld, GameType::QuakeWorld, {}, "map", true},
    {"Quake2", ts::Game::Quake2, GameType::Quake2, {}, "mapname", false},
    {"Quake3Since2014", ts::Game::Quake3, GameType::Quake3, ts::Quake3Status::Since2014, "mapname",
     false},
    {"Quake3Before2014", ts::Game::Quake3, GameType::Quake3, ts::Quake3Status::Before2014,
     "mapname", false},
    {"DarkPlaces", ts::Game::DarkPlaces, GameType::DarkPlaces, {}, "mapname", true},
};

class AdminOnTestServer : public testing::TestWithParam<Dialect> {
protected:
    void SetUp() override {
        const Dialect& d = GetParam();
        ts::Config config;
        config.game = d.game;
        config.rconPassword = "pw";
        config.rconSecure = 0;
        config.quake3Status = d.quake3Status;
        config.keys = {{d.mapKey, "start"}};
        ts::Player human{12, 25, 7, 48, "^1R^7ail Gun"};
        human.address = "203.0.113.5:27960";
        ts::Player other{13, 0, 0, 0, "Angelyss"};
        other.bot = d.type == GameType::Quake3 || d.type == GameType::DarkPlaces;
        other.address = other.bot ? "" : "198.51.100.7:27001";
        config.players = {human, other};
        config.maps = {"start", "q3dm17", "dm6"};
        server_ = std::make_unique<ts::TestServer>(config);
        handle_.set_type(core::libraryCode(d.type));
        handle_.set_udp_port(server_->port());
        handle_.set_rcon_password("pw");
        handle_.set_timeout(1);
    }

    GameType Type() const { return GetParam().type; }

    std::string Send(const core::AdminCommand& command) {
        EXPECT_TRUE(command) << command.refusal;
        if (handle_.rcon(command.command.c_str()) == nullptr)
            return {};
        std::size_t length = 0;
        bool cut = false;
        const char* reply = handle_.get_reply(length, cut);
        return reply == nullptr
                   ? std::string()
                   : std::string(core::withoutPrintHead(std::string_view(reply, length), Type()));
    }

    std::unique_ptr<ts::TestServer> server_;
    CQServer handle_;
};

TEST_P(AdminOnTestServer, StatusRowsMatchTheStatusQuerysPlayers) {
    const std::string reply = Send(core::playerStatusCommand(Type()));
    const auto rows = core::parsePlayerStatus(reply, Type());
    ASSERT_EQ(handle_.get_players(), 0);
    std::vector<std::string> addresses;
    for (const PlayerRecord& player : handle_.players) {
        if (player.name[0] == '\0')
            break;
        const auto row = core::matchStatusPlayer(rows, player.name, player.userid, Type());
        ASSERT_TRUE(row.has_value()) << player.name << " unmatched in:\n" << reply;
        addresses.push_back(core::banAddressOf(rows[*row].address));
    }
    const bool bots = Type() == GameType::Quake3 || Type() == GameType::DarkPlaces;
    EXPECT_EQ(addresses, (std::vector<std::string>{"203.0.113.5", bots ? "" : "198.51.100.7"}))
        << reply;
    EXPECT_EQ(rows.size(), 2u) << reply;
}

TEST_P(AdminOnTestServer, KickRemovesTheRowsPlayer) {
    if (!GetParam().testServerKicks)
        GTEST_SKIP() << "the test server does not take this engine's kick by slot";
    const auto rows = core::parsePlayerStatus(Send(core::playerStatusCommand(Type())), Type());
    ASSERT_EQ(rows.size(), 2u);
    Send(core::kickCommand(rows[0].id, rows[0].name, "", Type()));
    const auto after = core::parsePlayerStatus(Send(core::playerStatusCommand(Type())), Type());
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].name, rows[1].name);
}

TEST_P(AdminOnTestServer, BansAreListedThenRemoved) {
    const core::AdminAbilities can = core::adminAbilities(Type());
    std::vector<core::BanDuration> durations;
    if (can.permanentBans)
        durations.push_back(core::BanDuration{});
    if (can.temporaryBans)
        durations.push_back(core::BanDuration{600s});
    for (const core::BanDuration& duration : durations) {
        SCOPED_TRACE(core::describeBanDuration(duration));
        Send(core::banCommand("10.9.8.7", duration, Type()));
        const auto bans = core::parseBans(Send(core::listBansCommand(Type())), Type());
        ASSERT_EQ(bans.size(), 1u);
        EXPECT_NE(bans[0].target.find("10.9.8.7"), std::string::npos) << bans[0].target;
        EXPECT_EQ(bans[0].secondsLeft.has_value(), duration.has_value());
        EXPECT_EQ(bans[0].number.has_value(), can.unbanByNumber);
        Send(core::unbanCommand(bans[0].number ? std::to_string(*bans[0].number) : bans[0].target,
                                Type()));
        EXPECT_EQ(core::parseBans(Send(core::listBansCommand(Type())), Type()).size(), 0u);
    }
    if (can.bansKeptInMemory) {
        Send(core::banCommand("10.9.8", {}, Type()));
        Send(core::saveBansCommand(Type()));
        ASSERT_EQ(server_->config().writtenBans.size(), 1u);
        Send(core::unbanCommand("10.9.8", Type()));
        EXPECT_EQ(server_->config().bans.size(), 0u);
    }
}

TEST_P(AdminOnTestServer, SayMapsAndCommands) {
    Send(core::sayCommand("gg, all! (rematch?)", Type()));
    EXPECT_EQ(server_->config().said, std::vector<std::string>{"gg, all! (rematch?)"});

    const bool lists = core::adminAbilities(Type()).listsMaps;
    if (lists) {
        EXPECT_EQ(core::parseMaps(Send(core::listMapsCommand(Type())), Type()),
                  (std::vector<std::string>{"start", "q3dm17", "dm6"}));
    }
    Send(core::changeMapCommand("dm6", core::canChangeMapKeepingPlayers(Type()), Type()));
    ASSERT_EQ(handle_.get_keys(), 0);
    const char* map = handle_.get_key(GetParam().mapKey);
    ASSERT_NE(map, nullptr);
    EXPECT_STREQ(map, "dm6");

    const auto names = core::parseCommandNames(Send(core::listCommandsCommand(Type())), Type());
    EXPECT_NE(std::find(names.begin(), names.end(), "say"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "cmdlist"), names.end());
}

INSTANTIATE_TEST_SUITE_P(Dialects, AdminOnTestServer, testing::ValuesIn(kDialects),
                         [](const testing::TestParamInfo<Dialect>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
