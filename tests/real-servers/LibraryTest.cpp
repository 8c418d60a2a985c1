// libkestrun against real dedicated servers: OpenArena (ioquake3) and mvdsv with ktx.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "ServersEnvironment.h"
#include "kestrun/CQServer.h"

namespace kestrun::realservers {
namespace {

// The handle's server types.
constexpr int kQuakeWorld = 1;
constexpr int kQuake2 = 2;
constexpr int kQuake3 = 3;

// The longest reply text a handle keeps.
constexpr std::size_t kReplyLimit = 8191;

const std::string kOutOfBand = "\xff\xff\xff\xff";

// What each game prints in front of a reply to rcon, on every datagram of it.
std::string ReplyHead(Game game) {
    return kOutOfBand + (game == Game::OpenArena ? "print\n" : "n");
}

int TypeOf(Game game) {
    return game == Game::OpenArena ? kQuake3 : kQuakeWorld;
}

// The handle of each case, aimed at the case's server with the right password.
class WithHandle : public OnRealServer {
protected:
    void SetUp() override {
        OnRealServer::SetUp();
        handle_.set_type(TypeOf(GetParam()));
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

class Status : public WithHandle {};

TEST_P(Status, ListsThePlayersAndTheKeysTheServerWasSetUpWith) {
    struct Expected {
        std::vector<std::pair<const char*, const char*>> keys;
        std::vector<std::string> players;
    };
    const Expected expected =
        GetParam() == Game::OpenArena
            ? Expected{{{"sv_hostname", openarena::kHostname},
                        {"mapname", openarena::kMap},
                        {"sv_maxclients", openarena::kMaxClients}},
                       {openarena::kBots.begin(), openarena::kBots.end()}}
            : Expected{{{"hostname", quakeworld::kHostname}, {"map", quakeworld::kMap}}, {}};

    Server().Pace();
    ASSERT_EQ(handle_.get_players(), 0);
    EXPECT_EQ(PlayerNames(handle_), expected.players);

    Server().Pace();
    ASSERT_EQ(handle_.get_keys(), 0);
    for (const auto& [key, value] : expected.keys) {
        const char* shown = handle_.get_key(key);
        ASSERT_NE(shown, nullptr) << key;
        EXPECT_STREQ(shown, value) << key;
    }
}

class Detection : public WithHandle {};

// The window's auto-detection, step by step: a Quake 3 server answers getstatus; of the others,
// Quake 2 answers "status" with "print", QuakeWorld with a one-letter code.
TEST_P(Detection, TellsTheGameAsTheWindowDoes) {
    handle_.set_type(kQuake3);
    Server().Pace();
    const char* reply = handle_.status();
    if (GetParam() == Game::OpenArena) {
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(std::string(reply).rfind(kOutOfBand + "statusResponse\n", 0), 0u);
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

class Rcon : public WithHandle {};

TEST_P(Rcon, StatusRepliesWithTheServersOwnListing) {
    // What each game's "status" shows of its set-up: OpenArena its map and bots, mvdsv the
    // address it listens on.
    std::vector<std::string> parts;
    if (GetParam() == Game::OpenArena) {
        parts = {"map: " + std::string(openarena::kMap)};
        parts.insert(parts.end(), openarena::kBots.begin(), openarena::kBots.end());
    } else {
        parts = {Server().Address()};
    }

    Server().Pace();
    const char* reply = handle_.rcon("status");
    ASSERT_NE(reply, nullptr);
    const std::string text(reply);
    EXPECT_EQ(text.rfind(ReplyHead(GetParam()), 0), 0u) << text;
    for (const std::string& part : parts)
        EXPECT_NE(text.find(part), std::string::npos) << part << " missing from:\n" << text;
}

TEST_P(Rcon, AWrongPasswordBringsTheServersOwnRefusal) {
    const std::string refusal =
        GetParam() == Game::OpenArena ? "Bad rconpassword.\n" : "Bad rcon_password.\n";
    handle_.set_rcon_password(kWrongPassword);
    Server().Pace();
    const char* reply = handle_.rcon("status");
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(std::string(reply), ReplyHead(GetParam()) + refusal);
}

// The listing is longer than one datagram in both games: what the handle gathers must be the
// server's text up to the handle's limit, with the head that each further datagram repeats left
// out. The server's datagrams, read here by a socket of the test's own, tell what it sent.
TEST_P(Rcon, CvarlistIsGatheredWholeUpToTheLimit) {
    const std::string head = ReplyHead(GetParam());
    const std::vector<std::string> datagrams =
        Server().Exchange("rcon " + std::string(kRconPassword) + " cvarlist");
    ASSERT_GT(datagrams.size(), 1u);
    std::string sent;
    for (std::size_t i = 0; i < datagrams.size(); ++i) {
        ASSERT_EQ(datagrams[i].rfind(head, 0), 0u) << "datagram " << i;
        std::string text = datagrams[i].substr(0, datagrams[i].find('\0')); // mvdsv ends with one
        sent += i == 0 ? text : text.substr(head.size());
    }
    std::cout << Name(GetParam()) << ": cvarlist came as " << datagrams.size() << " datagrams, "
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
}

INSTANTIATE_TEST_SUITE_P(RealServers, Status, ::testing::Values(Game::OpenArena, Game::QuakeWorld),
                         ParamName);
INSTANTIATE_TEST_SUITE_P(RealServers, Detection,
                         ::testing::Values(Game::OpenArena, Game::QuakeWorld), ParamName);
INSTANTIATE_TEST_SUITE_P(RealServers, Rcon, ::testing::Values(Game::OpenArena, Game::QuakeWorld),
                         ParamName);

} // namespace
} // namespace kestrun::realservers
