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

} // namespace
} // namespace kestrun::testserver::test
