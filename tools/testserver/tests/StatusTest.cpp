// The status reply of each game, byte for byte, and which requests each game ignores.
#include "Support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestrun::testserver::test {
namespace {

Config smallConfig(Game game) {
    Config config;
    config.game = game;
    config.keys = {{"hostname", "Arena"}, {"maxclients", "8"}};
    config.players = {{5, 10, 3, 50, "^1Red\x1b\xe9", "base", 4, 9},
                      {7, -2, 0, 999, "Bob", "ranger", 0, 0}};
    return config;
}

TEST(Status, ReplyBytesOfEachGame) {
    const struct {
        Game game;
        std::string expected;
    } cases[] = {
        {Game::QuakeWorld, "\xff\xff\xff\xffn\\hostname\\Arena\\maxclients\\8\n"
                           "5 10 3 50 \"^1Red\x1b\xe9\" \"base\" 4 9\n"
                           "7 -2 0 999 \"Bob\" \"ranger\" 0 0\n\0"s},
        {Game::Quake2, "\xff\xff\xff\xffprint\n\\hostname\\Arena\\maxclients\\8\n"
                       "10 50 \"^1Red\x1b\xe9\"\n"
                       "-2 999 \"Bob\"\n"},
        {Game::Quake3, "\xff\xff\xff\xffstatusResponse\n\\hostname\\Arena\\maxclients\\8\n"
                       "10 50 \"^1Red\x1b\xe9\"\n"
                       "-2 999 \"Bob\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.game));
        TestServer server(smallConfig(c.game));
        UdpClient client;
        const auto reply = ask(server, client, statusRequest(c.game));
        ASSERT_EQ(reply.size(), 1u);
        EXPECT_EQ(reply[0].bytes, c.expected);
        EXPECT_EQ(reply[0].fromPort, server.port());
        EXPECT_EQ(statusReply(smallConfig(c.game)), c.expected);
    }
}

TEST(Status, RequestsEachGameIgnores) {
    const struct {
        Game game;
        std::string request;
    } cases[] = {
        {Game::Quake3, oob + "status\0"s},
        {Game::QuakeWorld, oob + "getstatus\0"s},
        {Game::Quake2, oob + "getstatus\0"s},
        {Game::Quake3, "getstatus\0"s},
        {Game::Quake3, oob + "getinfo\0"s},
        {Game::Quake3, oob + "getstatusx\0"s},
        {Game::Quake2, oob + "rconsecret status\0"s},
        {Game::QuakeWorld, ""},
        {Game::QuakeWorld, "\xff\xff\xff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        TestServer server(smallConfig(c.game));
        UdpClient client;
        EXPECT_TRUE(ask(server, client, c.request).empty());
        EXPECT_EQ(server.requests().at(0), c.request);
    }
}

TEST(Status, RequestWithoutZeroByteOrWithNewlineIsAnswered) {
    for (const std::string& ending : {""s, "\n"s, "\n\0"s, "\0trailing bytes"s}) {
        SCOPED_TRACE(ending);
        TestServer server(smallConfig(Game::Quake3));
        UdpClient client;
        const auto reply = ask(server, client, oob + "getstatus" + ending);
        ASSERT_EQ(reply.size(), 1u);
        EXPECT_EQ(reply[0].bytes, statusReply(smallConfig(Game::Quake3)));
    }
}

TEST(Status, ManyPlayersAndKeysFitOneDatagram) {
    Config config = smallConfig(Game::QuakeWorld);
    config.players = generatePlayers(100);
    for (int i = 0; i < 40; ++i) {
        config.keys.emplace_back("key" + std::to_string(i), "value" + std::to_string(i));
    }
    TestServer server(config);
    UdpClient client;
    const auto reply = ask(server, client, statusRequest(Game::QuakeWorld));
    ASSERT_EQ(reply.size(), 1u);
    const std::string& bytes = reply[0].bytes;
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 1 + 100);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\\'), 2 * 42);
    EXPECT_NE(bytes.find("\n199 "), std::string::npos); // the hundredth userid
}

TEST(Status, ReplyFollowsSetConfig) {
    TestServer server(smallConfig(Game::Quake2));
    UdpClient client;
    // Answered once before the change, so that a reply kept from then would show.
    ASSERT_EQ(ask(server, client, statusRequest(Game::Quake2)).at(0).bytes,
              statusReply(smallConfig(Game::Quake2)));
    Config changed = smallConfig(Game::Quake2);
    changed.players.pop_back();
    server.setConfig(changed);
    const auto reply = ask(server, client, statusRequest(Game::Quake2));
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_EQ(reply[0].bytes, statusReply(changed));
    EXPECT_EQ(server.config().players.size(), 1u);
}

} // namespace
} // namespace kestrun::testserver::test
