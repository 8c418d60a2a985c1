// SPDX-License-Identifier: GPL-3.0-or-later
// libkestrun against real dedicated servers: OpenArena (ioquake3) over IPv4 and IPv6, mvdsv with
// ktx, and Nexuiz's server (DarkPlaces) at its shipped rcon_secure 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "RawClient.h"
#include "ServersEnvironment.h"
#include "kestrun/CQServer.h"
#include "kestrun/StatusSweep.h"
#include "kestrun/core/ConsoleVariables.h"
#include "kestrun/core/Detection.h"
#include "kestrun/core/ServerSummary.h"
#include "kestrun/testserver/TestServer.h"

namespace kestrun::realservers {
namespace {

using namespace std::chrono_literals;

// The handle's server types.
constexpr int kQuakeWorld = 1;
constexpr int kQuake2 = 2;
constexpr int kQuake3 = 3;
constexpr int kDarkPlaces = 4;

// The longest reply text a handle keeps.
constexpr std::size_t kReplyLimit = 8191;

const std::string kOutOfBand = "\xff\xff\xff\xff";

// What each game prints in front of a reply to rcon, on every datagram of it.
std::string ReplyHead(Game game) {
    return kOutOfBand + (game == Game::OpenArena ? "print\n" : "n");
}

int TypeOf(Game game) {
    switch (game) {
    case Game::OpenArena:
        return kQuake3;
    case Game::QuakeWorld:
        return kQuakeWorld;
    case Game::DarkPlaces:
        break;
    }
    return kDarkPlaces;
}

// A command signed with the time, which Nexuiz takes at rcon_secure 0 and 1: the plain rcon of a
// test's own socket, without a library.
std::string TimeSigned(const std::string& command) {
    return testserver::secureRconRequest(
        "TIME", kRconPassword, testserver::rconTime(std::chrono::system_clock::now()), command);
}

// The handle of each case, aimed at the case's server and address with the right password.
class WithHandle : public OnRealServer {
protected:
    void SetUp() override {
        OnRealServer::SetUp();
        handle_.set_type(TypeOf(TheGame()));
        ASSERT_EQ(handle_.set_address(Host().c_str()), 0);
        handle_.set_udp_port(Server().port());
        handle_.set_rcon_password(kRconPassword);
    }

    CQServer handle_{kQuake3, "127.0.0.1", 0, ""};
};

// The players' names of a status query, in the handle's order.
std::vector<std::string> PlayerNames(CQServer& handle) {
    std::vector<std::string> names;
    for (const PlayerRecord& player : handle.players) {
        if (player.name[0] == '\0')
            break;
        names.emplace_back(player.name);
    }
    return names;
}

// Nexuiz names its bots at random, "[BOT]" and a name.
void ExpectNexuizBots(const std::vector<std::string>& names) {
    EXPECT_EQ(names.size(), static_cast<std::size_t>(darkplaces::kBots));
    for (const std::string& name : names)
        EXPECT_EQ(name.rfind("[BOT]", 0), 0u) << name;
}

class Status : public WithHandle {};

TEST_P(Status, ListsThePlayersAndTheKeysTheServerWasSetUpWith) {
    const auto keys = SetUpKeys(TheGame());
    std::vector<std::string> players;
    if (TheGame() == Game::OpenArena)
        players = {openarena::kBots.begin(), openarena::kBots.end()};

    Server().Pace();
    ASSERT_EQ(handle_.get_players(), 0);
    if (TheGame() == Game::DarkPlaces)
        ExpectNexuizBots(PlayerNames(handle_));
    else
        EXPECT_EQ(PlayerNames(handle_), players);

    Server().Pace();
    ASSERT_EQ(handle_.get_keys(), 0);
    for (const auto& [key, value] : keys) {
        const char* shown = handle_.get_key(key);
        ASSERT_NE(shown, nullptr) << key;
        EXPECT_STREQ(shown, value) << key;
    }
}

class Detection : public WithHandle {};

// The window's auto-detection, step by step: a Quake 3 or DarkPlaces server answers getstatus,
// and DarkPlaces' reply carries its own keys; of the others, Quake 2 answers "status" with
// "print", QuakeWorld with a one-letter code.
TEST_P(Detection, TellsTheGameAsTheWindowDoes) {
    handle_.set_type(kQuake3);
    Server().Pace();
    const char* reply = handle_.status();
    if (TheGame() != Game::QuakeWorld) {
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(std::string(reply).rfind(kOutOfBand + "statusResponse\n", 0), 0u);
        std::vector<std::string> keys;
        int cursor = 0;
        StatusPair pair;
        while (handle_.next_status_pair(cursor, pair) == 0)
            keys.emplace_back(pair.key, pair.key_length);
        const bool darkPlaces = std::count(keys.begin(), keys.end(), "gameversion") == 1 &&
                                std::count(keys.begin(), keys.end(), "qcstatus") == 1;
        EXPECT_EQ(darkPlaces, TheGame() == Game::DarkPlaces);

        // The core's detection, whose one probe fills the tables.
        Server().Pace();
        const core::GameType found = core::detectGameType(handle_);
        EXPECT_EQ(found, TheGame() == Game::DarkPlaces ? core::GameType::DarkPlaces
                                                       : core::GameType::Quake3);
        EXPECT_EQ(PlayerNames(handle_).size(), TheGame() == Game::DarkPlaces
                                                   ? std::size_t(darkplaces::kBots)
                                                   : openarena::kBots.size());
        return;
    }
    EXPECT_EQ(reply, nullptr) << "mvdsv answered getstatus";

    handle_.set_type(kQuake2);
    Server().Pace();
    reply = handle_.status();
    ASSERT_NE(reply, nullptr);
    ASSERT_GT(std::strlen(reply), 4u);
    EXPECT_EQ(std::string(reply, 4), kOutOfBand);
    EXPECT_NE(reply[4], 'p') << "taken for Quake 2: " << reply;
}

class Summary : public OnRealServer {};

// The bots each real server tells in its status reply: Nexuiz's "bots" key names all 3 of its
// players; OpenArena's status has no g_humanplayers and mvdsv's no word of bots, so theirs stay
// unknown and every player counts as a human.
TEST_P(Summary, TellsTheBotsOnlyWhereTheReplyDoes) {
    struct Expected {
        std::optional<int> bots;
        int humans;
    };
    const Expected expected = TheGame() == Game::DarkPlaces ? Expected{darkplaces::kBots, 0}
                              : TheGame() == Game::OpenArena
                                  ? Expected{std::nullopt, int(openarena::kBots.size())}
                                  : Expected{std::nullopt, 0};
    StatusSweep sweep;
    sweep.set_timeout_ms(2000);
    ASSERT_EQ(sweep.add(Host().c_str(), Server().port(), TypeOf(TheGame())), 0);
    Server().Pace();
    ASSERT_EQ(sweep.run(), 1);
    const core::ServerSummary summary = core::summarize(sweep, 0);
    EXPECT_EQ(summary.bots, expected.bots);
    EXPECT_EQ(core::humansOf(summary), expected.humans);
}

class Rcon : public WithHandle {};

TEST_P(Rcon, StatusRepliesWithTheServersOwnListing) {
    // What each game's "status" shows of its set-up: OpenArena its map and bots, mvdsv the
    // address it listens on, Nexuiz its name, its map and its bots.
    std::vector<std::string> parts;
    switch (TheGame()) {
    case Game::OpenArena:
        parts = {"map: " + std::string(openarena::kMap)};
        parts.insert(parts.end(), openarena::kBots.begin(), openarena::kBots.end());
        break;
    case Game::QuakeWorld:
        parts = {Server().Address()};
        break;
    case Game::DarkPlaces:
        parts = {"host:     " + std::string(darkplaces::kHostname),
                 "map:      " + std::string(darkplaces::kMap), "botclient"};
        break;
    }

    Server().Pace();
    const char* reply = handle_.rcon("status");
    ASSERT_NE(reply, nullptr);
    const std::string text(reply);
    EXPECT_EQ(text.rfind(ReplyHead(TheGame()), 0), 0u) << text;
    for (const std::string& part : parts)
        EXPECT_NE(text.find(part), std::string::npos) << part << " missing from:\n" << text;
}

// OpenArena and mvdsv refuse in words; Nexuiz says nothing at all, plain or secure.
TEST_P(Rcon, AWrongPasswordBringsTheServersOwnRefusal) {
    handle_.set_rcon_password(kWrongPassword);
    Server().Pace();
    const char* reply = handle_.rcon("status");
    if (TheGame() == Game::DarkPlaces) {
        EXPECT_EQ(reply, nullptr) << reply;
        return;
    }
    const std::string refusal =
        TheGame() == Game::OpenArena ? "Bad rconpassword.\n" : "Bad rcon_password.\n";
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(std::string(reply), ReplyHead(TheGame()) + refusal);
}

// The listing is longer than one datagram in every game: what the handle gathers must be the
// server's text, with the head that each further datagram repeats left out, whole through
// get_reply (Nexuiz's 2,221 variables are about 190 KB) and up to the handle's limit through
// rcon(). The server's datagrams, read here by a socket of the test's own, tell what it sent.
TEST_P(Rcon, CvarlistIsGatheredWhole) {
    const std::string head = ReplyHead(TheGame());
    std::vector<std::string> datagrams;
    if (TheGame() == Game::DarkPlaces) {
        Server().Pace();
        RawClient client(Host());
        datagrams = client.Ask(Server().port(), TimeSigned("cvarlist"), 2000ms, 400);
    } else {
        datagrams = Server().Exchange("rcon " + std::string(kRconPassword) + " cvarlist", 400);
    }
    ASSERT_GT(datagrams.size(), 1u);
    std::string sent;
    for (std::size_t i = 0; i < datagrams.size(); ++i) {
        ASSERT_EQ(datagrams[i].rfind(head, 0), 0u) << "datagram " << i;
        std::string text = datagrams[i].substr(0, datagrams[i].find('\0')); // mvdsv ends with one
        sent += i == 0 ? text : text.substr(head.size());
    }
    std::cout << Name(TheGame()) << ": cvarlist came as " << datagrams.size() << " datagrams, "
              << sent.size() << " characters with the first head\n";
    const std::string expected = sent.substr(0, kReplyLimit);

    Server().Pace();
    const char* reply = handle_.rcon("cvarlist");
    ASSERT_NE(reply, nullptr);
    const std::string text(reply); // up to the first zero byte, were there one
    EXPECT_EQ(text.size(), expected.size());
    auto differs = std::mismatch(text.begin(), text.end(), expected.begin(), expected.end()).first;
    EXPECT_EQ(differs, text.end()) << "differs at " << (differs - text.begin()) << ": "
                                   << text.substr(differs - text.begin(), 80);
    EXPECT_EQ(text.rfind(head, 0), 0u);
    EXPECT_EQ(text.find(kOutOfBand, 1), std::string::npos) << "a repeated head stayed in";

    std::size_t length = 0;
    bool cut = true;
    const char* whole = handle_.get_reply(length, cut);
    ASSERT_NE(whole, nullptr);
    EXPECT_FALSE(cut);
    EXPECT_TRUE(std::string(whole, length) == sent) << length << " characters, not " << sent.size();
    if (TheGame() == Game::DarkPlaces) {
        const std::string listing(whole + head.size(), length - head.size());
        EXPECT_EQ(core::parseConsoleVariables(listing, core::GameType::DarkPlaces).size(),
                  std::size_t(darkplaces::kConsoleVariables));
    }
}

INSTANTIATE_TEST_SUITE_P(RealServers, Status,
                         ::testing::Values(Target{Game::OpenArena}, Target{Game::QuakeWorld},
                                           Target{Game::DarkPlaces}, Target{Game::OpenArena, true},
                                           Target{Game::DarkPlaces, true}),
                         ParamName);
INSTANTIATE_TEST_SUITE_P(RealServers, Detection,
                         ::testing::Values(Target{Game::OpenArena}, Target{Game::QuakeWorld},
                                           Target{Game::DarkPlaces}),
                         ParamName);
INSTANTIATE_TEST_SUITE_P(RealServers, Summary,
                         ::testing::Values(Target{Game::OpenArena}, Target{Game::QuakeWorld},
                                           Target{Game::DarkPlaces}),
                         ParamName);
INSTANTIATE_TEST_SUITE_P(RealServers, Rcon,
                         ::testing::Values(Target{Game::OpenArena}, Target{Game::QuakeWorld},
                                           Target{Game::DarkPlaces}, Target{Game::OpenArena, true},
                                           Target{Game::DarkPlaces, true}),
                         ParamName);

class SecureRcon : public WithHandle {
protected:
    // One handle asks for a challenge at most every half second, and the server answers that.
    const char* Send(const char* command) {
        Server().Pace();
        return handle_.rcon(command);
    }

    // Whether a plain "rcon PASSWORD hostname" from a socket of the test's own gets an answer.
    bool PlainAnswered() {
        RawClient client(Host());
        return !client
                    .Ask(Server().port(), kOutOfBand + "rcon " + kRconPassword + " hostname" + '\0',
                         600ms)
                    .empty();
    }
};

// The handle's challenge-signed rcon works at every level; the server is switched over it to
// the strictest and to plain rcon, and back to its shipped level.
TEST_P(SecureRcon, WorksAtEveryLevelOfRconSecure) {
    const std::string level = "\"rcon_secure\" is \"";
    ASSERT_NE(Send("rcon_secure 2"), nullptr);
    const char* shown = Send("rcon_secure");
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(std::string(shown).find(level + "2\""), std::string::npos) << shown;
    EXPECT_FALSE(PlainAnswered());

    ASSERT_NE(Send("rcon_secure 0"), nullptr);
    shown = Send("rcon_secure");
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(std::string(shown).find(level + "0\""), std::string::npos) << shown;
    EXPECT_TRUE(PlainAnswered());

    ASSERT_NE(Send("rcon_secure 1"), nullptr);
    shown = Send("hostname");
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(std::string(shown).find(darkplaces::kHostname), std::string::npos) << shown;
    EXPECT_FALSE(PlainAnswered());
}

INSTANTIATE_TEST_SUITE_P(RealServers, SecureRcon, ::testing::Values(Target{Game::DarkPlaces}),
                         ParamName);

} // namespace
} // namespace kestrun::realservers
