// SPDX-License-Identifier: GPL-3.0-or-later
// rcon: how replies are split, password refusals, and the console commands.
#include "Support.h"

#include <gtest/gtest.h>

namespace kestrun::testserver::test {
namespace {

const Game games[] = {Game::QuakeWorld, Game::Quake2, Game::Quake3};

// Lines of varying length, about 6000 bytes, with one line longer than any datagram.
std::string longConsoleText() {
    std::string text;
    for (int i = 0; i < 120; ++i) {
        text += "line " + std::to_string(i) + ' ' +
                std::string(static_cast<std::size_t>(i % 70), 'x') + '\n';
        if (i == 60) {
            text += std::string(2000, 'L') + '\n';
        }
    }
    return text;
}

Config echoConfig(Game game, const std::string& command, const std::string& output) {
    Config config;
    config.game = game;
    config.rconPassword = "pw";
    config.consoleReplies = {{command, output}};
    return config;
}

TEST(Rcon, Quake2AndQuake3CutTheTextIntoFullChunks) {
    const struct {
        Game game;
        std::size_t chunk;
    } cases[] = {{Game::Quake2, 1384}, {Game::Quake3, 1008}};
    const std::string text = longConsoleText();
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.game));
        TestServer server(echoConfig(c.game, "long", text));
        UdpClient client;
        const auto reply = ask(server, client, rconRequest("pw", "long"));
        ASSERT_EQ(reply.size(), (text.size() + c.chunk - 1) / c.chunk);
        for (std::size_t i = 0; i < reply.size(); ++i) {
            const std::size_t expected = std::min(c.chunk, text.size() - i * c.chunk);
            EXPECT_EQ(reply[i].bytes,
                      "\xff\xff\xff\xffprint\n" + text.substr(i * c.chunk, expected));
        }
    }
}

TEST(Rcon, QuakeWorldPacksWholeLines) {
    const std::string text = longConsoleText();
    TestServer server(echoConfig(Game::QuakeWorld, "long", text));
    UdpClient client;
    const auto reply = ask(server, client, rconRequest("pw", "long"));
    ASSERT_GT(reply.size(), 1u);
    EXPECT_EQ(consoleText(Game::QuakeWorld, reply), text);
    for (std::size_t i = 0; i < reply.size(); ++i) {
        const std::string payload = reply[i].bytes.substr(5, reply[i].bytes.size() - 6);
        EXPECT_EQ(payload.back(), '\n');
        const bool singleLine = payload.find('\n') == payload.size() - 1;
        EXPECT_TRUE(payload.size() <= 1340 || singleLine) << payload.size();
        if (i + 1 < reply.size()) {
            // Packed greedily: the next datagram's first line would not have fitted.
            const std::string& next = reply[i + 1].bytes;
            const std::size_t firstLine = next.find('\n') - 5 + 1;
            EXPECT_GT(payload.size() + firstLine, 1340u);
        }
    }
}

TEST(Rcon, EmptyOutputStillSendsTheHead) {
    const struct {
        Game game;
        std::string expected;
    } cases[] = {
        {Game::QuakeWorld, "\xff\xff\xff\xffn\0"s},
        {Game::Quake2, "\xff\xff\xff\xffprint\n"},
        {Game::Quake3, "\xff\xff\xff\xffprint\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.game));
        TestServer server(echoConfig(c.game, "quiet", ""));
        UdpClient client;
        const auto reply = ask(server, client, rconRequest("pw", "quiet"));
        ASSERT_EQ(reply.size(), 1u);
        EXPECT_EQ(reply[0].bytes, c.expected);
    }
}

TEST(Rcon, RefusalTexts) {
    const struct {
        Game game;
        std::string configured;
        std::string sent;
        std::string expected;
    } cases[] = {
        {Game::QuakeWorld, "pw", "wrong", "\xff\xff\xff\xffnBad rcon_password.\n\0"s},
        {Game::QuakeWorld, "", "", "\xff\xff\xff\xffnBad rcon_password.\n\0"s},
        {Game::Quake2, "pw", "PW", "\xff\xff\xff\xffprint\nBad rcon_password.\n"},
        {Game::Quake2, "", "anything", "\xff\xff\xff\xffprint\nBad rcon_password.\n"},
        {Game::Quake3, "pw", "pw2", "\xff\xff\xff\xffprint\nBad rconpassword.\n"},
        {Game::Quake3, "", "", "\xff\xff\xff\xffprint\nNo rconpassword set on the server.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        Config config;
        config.game = c.game;
        config.rconPassword = c.configured;
        config.cvars = {{"timelimit", "20", ""}};
        TestServer server(config);
        UdpClient client;
        const auto reply = ask(server, client, rconRequest(c.sent, "set timelimit 5"));
        ASSERT_EQ(reply.size(), 1u);
        EXPECT_EQ(reply[0].bytes, c.expected);
        EXPECT_EQ(server.config().cvars.at(0).value, "20");
    }
}

TEST(Rcon, RequestFormsThatAreAccepted) {
    for (const std::string& request :
         {oob + "rcon pw echo\0"s, oob + "rcon pw echo", oob + "rcon pw echo\n",
          oob + "rcon pw echo \n\0"s, oob + "rcon pw echo\0garbage"s}) {
        SCOPED_TRACE(request);
        TestServer server(echoConfig(Game::Quake3, "echo", "hello\n"));
        UdpClient client;
        EXPECT_EQ(consoleText(Game::Quake3, ask(server, client, request)), "hello\n");
    }
}

TEST(Rcon, CvarListingColumns) {
    const std::vector<Cvar> cvars = {{"sv_hostname", "My Server", "SA"},
                                     {"g_motd", "hi there", ""},
                                     {"toolong", "1", "ABCDEFGHIJK"}};
    const struct {
        Game game;
        CvarListing listing;
        std::string expected;
    } cases[] = {
        {Game::Quake2, CvarListing::IoQuake3,
         "SA   sv_hostname \"My Server\"\n"
         "     g_motd \"hi there\"\n"
         "ABCD toolong \"1\"\n"
         "3 cvars\n"},
        {Game::QuakeWorld, CvarListing::IoQuake3,
         "SA   sv_hostname \"My Server\"\n"
         "     g_motd \"hi there\"\n"
         "ABCD toolong \"1\"\n"
         "3 cvars\n"},
        {Game::Quake3, CvarListing::Quake3_132,
         "SA      sv_hostname \"My Server\"\n"
         "        g_motd \"hi there\"\n"
         "ABCDEFG toolong \"1\"\n"
         "\n3 total cvars\n3 cvar indexes\n"},
        {Game::Quake3, CvarListing::IoQuake3,
         "SA        sv_hostname \"My Server\"\n"
         "          g_motd \"hi there\"\n"
         "ABCDEFGHI toolong \"1\"\n"
         "\n3 total cvars\n3 cvar indexes\n"},
        {Game::Quake3, CvarListing::Quake2,
         "SA   sv_hostname \"My Server\"\n"
         "     g_motd \"hi there\"\n"
         "ABCD toolong \"1\"\n"
         "\n3 total cvars\n3 cvar indexes\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        Config config;
        config.game = c.game;
        config.rconPassword = "pw";
        config.cvars = cvars;
        config.cvarListing = c.listing;
        TestServer server(config);
        UdpClient client;
        EXPECT_EQ(consoleText(c.game, ask(server, client, rconRequest("pw", "cvarlist"))),
                  c.expected);
    }
}

// Two players whose names differ only by a quoted second word, and one with colour codes.
Config consoleConfig(Game game) {
    Config config;
    config.game = game;
    config.rconPassword = "pw";
    const std::string hostKey = game == Game::Quake3 ? "sv_hostname" : "hostname";
    const std::string mapKey = game == Game::QuakeWorld ? "map" : "mapname";
    config.keys = {{hostKey, "Old"}, {mapKey, "start"}};
    config.cvars = {{hostKey, "Old", ""}, {"timelimit", "20", ""}};
    config.players = {
        {3, 1, 1, 10, "Two Words"}, {4, 2, 2, 20, "Two"}, {5, 3, 3, 30, "^1Red^7Baron"}};
    config.consoleReplies = {{"say hello", "custom reply\n"}};
    return config;
}

TEST(Rcon, CommandsChangeTheNextStatusReply) {
    const struct {
        Game game;
        std::string command;
        std::string output;
        std::string present; // in the next status reply
        std::string absent;  // unless empty
    } cases[] = {
        {Game::Quake3, "set sv_hostname New Name", "", "\\sv_hostname\\New Name", "Old"},
        {Game::Quake3, "sv_hostname \"New Name\"", "", "\\sv_hostname\\New Name", "Old"},
        {Game::Quake2, "set hostname New", "", "\\hostname\\New", "Old"},
        {Game::Quake2, "set hostname \"New Name\"", "flags can only be 'u' or 's'\n", "Old", "New"},
        {Game::QuakeWorld, "hostname \"New Name\"", "", "\\hostname\\New Name", "Old"},
        {Game::QuakeWorld, "set hostname New", "", "\\hostname\\New", "Old"},
        {Game::Quake3, "map q3dm6", "", "\\mapname\\q3dm6", "start"},
        {Game::Quake2, "map q2dm3", "", "\\mapname\\q2dm3", "start"},
        {Game::QuakeWorld, "map e1m1", "", "\\map\\e1m1", "start"},
        {Game::QuakeWorld, "kick 4", "Two was kicked\n", "\"Two Words\"", "\"Two\""},
        {Game::QuakeWorld, "kick 9", "Couldn't find user number 9\n", "\"Two\"", ""},
        {Game::Quake2, "kick \"Two Words\"", "Two was kicked\n", "\"Two Words\"", "\"Two\""},
        {Game::Quake2, "kick Nobody", "Userid Nobody is not on the server\n", "\"Two\"", ""},
        {Game::Quake3, "kick \"Two Words\"", "broadcast: print \"Two Words^7 was kicked\\n\"\n",
         "\"Two\"", "\"Two Words\""},
        {Game::Quake3, "kick redbaron", "broadcast: print \"^1Red^7Baron^7 was kicked\\n\"\n",
         "\"Two\"", "Baron"},
        {Game::Quake3, "kick Nobody", "Player Nobody is not on the server\n", "Baron", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        TestServer server(consoleConfig(c.game));
        UdpClient client;
        // Answered once before the command, so that a reply kept from then would show.
        ASSERT_EQ(ask(server, client, statusRequest(c.game)).at(0).bytes,
                  statusReply(consoleConfig(c.game)));
        EXPECT_EQ(consoleText(c.game, ask(server, client, rconRequest("pw", c.command))), c.output);
        const auto status = ask(server, client, statusRequest(c.game));
        ASSERT_EQ(status.size(), 1u);
        EXPECT_NE(status[0].bytes.find(c.present), std::string::npos) << status[0].bytes;
        if (!c.absent.empty()) {
            EXPECT_EQ(status[0].bytes.find(c.absent), std::string::npos) << status[0].bytes;
        }
    }
}

TEST(Rcon, ConsoleOutputOfOtherCommands) {
    const struct {
        Game game;
        std::string command;
        std::string output;
    } cases[] = {
        {Game::Quake3, "say hello", "custom reply\n"},
        {Game::Quake3, "say  hello", "console: hello\n"},
        {Game::Quake2, "frobnicate now", "Unknown command \"frobnicate\"\n"},
        {Game::QuakeWorld, "frobnicate", "Unknown command \"frobnicate\"\n"},
        {Game::Quake3, "timelimit", "\"timelimit\" is:\"20^7\"\n"},
        {Game::Quake2, "TimeLimit", "\"timelimit\" is \"20\"\n"},
        {Game::Quake3, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        TestServer server(consoleConfig(c.game));
        UdpClient client;
        EXPECT_EQ(consoleText(c.game, ask(server, client, rconRequest("pw", c.command))), c.output);
    }
}

TEST(Rcon, StatusCommandListsEveryPlayer) {
    for (const Game game : games) {
        SCOPED_TRACE(static_cast<int>(game));
        TestServer server(consoleConfig(game));
        UdpClient client;
        const std::string text =
            consoleText(game, ask(server, client, rconRequest("pw", "status")));
        for (const Player& player : consoleConfig(game).players) {
            EXPECT_NE(text.find(player.name), std::string::npos) << text;
        }
        if (game == Game::Quake3) {
            EXPECT_TRUE(text.starts_with("map: start\n")) << text;
        }
    }
}

} // namespace
} // namespace kestrun::testserver::test
