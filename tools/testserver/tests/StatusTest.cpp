// SPDX-License-Identifier: GPL-3.0-or-later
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
        {Game::QuakeWorld, oob + "getinfo\0"s},
        {Game::Quake2, oob + "getinfo\0"s},
        {Game::Quake3, oob + "getinfox\0"s},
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

// The bytes OpenArena's ioquake3 1.36 sent for a server set up like this one, two bots playing;
// browsers (and quakestat's Quake 3 query) ask with getinfo.
TEST(Status, Quake3AnswersGetinfoAsIoquake3Does) {
    Config config;
    config.game = Game::Quake3;
    config.keys = {{"com_protocol", "71"},     {"com_gamename", "Quake3Arena"},
                   {"g_gametype", "0"},        {"mapname", "oa_dm1"},
                   {"sv_privateClients", "0"}, {"sv_hostname", "Test OA"},
                   {"sv_maxclients", "12"},    {"g_needpass", "0"}};
    config.cvars = {{"sv_pure", "1", " s       "}, {"sv_voipProtocol", "opus", "      R  "}};
    config.players = {Player{.name = "Angelyss", .bot = true},
                      Player{.name = "Grism", .bot = true}};
    const std::string info =
        oob + "infoResponse\n\\voip\\opus\\g_needpass\\0\\pure\\1\\gametype\\0\\sv_maxclients\\12"
              "\\g_humanplayers\\0\\clients\\2\\mapname\\oa_dm1\\hostname\\Test OA\\protocol\\71"
              "\\gamename\\Quake3Arena";
    const struct {
        std::string request;
        std::string expected;
    } cases[] = {
        {oob + "getinfo\n", info},
        {oob + "getinfo\0"s, info},
        {oob + "getinfo xyz\0"s, info + "\\challenge\\xyz"},
        {oob + "getinfo  xyz more\0"s, info + "\\challenge\\xyz"},
    };
    TestServer server(config);
    UdpClient client;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        const auto reply = ask(server, client, c.request);
        ASSERT_EQ(reply.size(), 1u);
        EXPECT_EQ(reply[0].bytes, c.expected);
    }

    // A human among the bots, private slots, a ping floor and a mod; no VoIP.
    config.players.push_back(Player{.name = "Human"});
    config.keys.push_back({"sv_minPing", "20"});
    config.keys.push_back({"fs_game", "missionpack"});
    config.keys[4].second = "2"; // sv_privateClients
    config.cvars.pop_back();
    EXPECT_EQ(infoReply(config, "c"),
              oob +
                  "infoResponse\n\\game\\missionpack\\minPing\\20\\g_needpass\\0\\pure\\1"
                  "\\gametype\\0\\sv_maxclients\\10\\g_humanplayers\\1\\clients\\3\\mapname\\oa_dm1"
                  "\\hostname\\Test OA\\protocol\\71\\gamename\\Quake3Arena\\challenge\\c");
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

// ioquake3 takes a burst of requests from one host and then one a period, status and rcon alike,
// and a dropped one does not fill the bucket further (here 3 and 300 ms for 10 and 1 s).
TEST(Status, Quake3LimitsTheRequestsOfOneHost) {
    using std::chrono::milliseconds;
    Config config;
    config.game = Game::Quake3;
    config.rconPassword = "pw";
    config.keys = {{"sv_hostname", "Box"}};
    config.quake3Burst = 3;
    config.quake3Leak = milliseconds(300);
    TestServer server(config);
    const std::string getstatus = oob + "getstatus\0"s;
    const std::string rcon = rconRequest("pw", "status");
    expectAnswers(server, {
                              {getstatus, 0, milliseconds(0), true},
                              {rcon, 1, milliseconds(20), true}, // another port, same host
                              {oob + "getinfo\0"s, 0, milliseconds(40), true},
                              {getstatus, 0, milliseconds(60), false},
                              {rcon, 1, milliseconds(80), false},
                              // One period since the first: one place again, and only one.
                              {getstatus, 0, milliseconds(330), true},
                              {getstatus, 1, milliseconds(360), false},
                          });
}

TEST(Status, Quake3LimitIsOffUnlessAskedFor) {
    Config config;
    config.game = Game::Quake3;
    config.keys = {{"sv_hostname", "Box"}};
    TestServer server(config);
    std::vector<Timed> script;
    for (int i = 0; i < 15; ++i)
        script.push_back({oob + "getstatus\0"s, i % 2, std::chrono::milliseconds(i), true});
    expectAnswers(server, script);
}

} // namespace
} // namespace kestrun::testserver::test
