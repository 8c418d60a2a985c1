// SPDX-License-Identifier: GPL-3.0-or-later
// The console of a DarkPlaces server over rcon: what each command prints, and what it changes.
#include "Support.h"

#include <gtest/gtest.h>

namespace kestrun::testserver::test {
namespace {

Config consoleConfig() {
    Config config;
    config.game = Game::DarkPlaces;
    config.rconPassword = "pw";
    config.rconSecure = 0;
    config.keys = {{"sv_maxclients", "8"}, {"mapname", "basement"}, {"hostname", "Test DP"}};
    config.cvars = {{"timelimit", "20", "", "0", "ends level at this time (in minutes)"},
                    {"hostname", "Test DP", "", "Nexuiz 2.5.2 Server", "server message"}};
    Player bot{1, 7, 149, 0, "[BOT]Airhead"};
    bot.bot = true;
    Player longName{3, -2, 62, 51, "^1ALongerNameThanSixteen"};
    config.players = {bot, longName};
    return config;
}

std::string run(TestServer& server, UdpClient& client, const std::string& command) {
    return consoleText(Game::DarkPlaces, ask(server, client, oob + "rcon pw " + command));
}

TEST(DarkPlacesConsole, StatusInTheServersOwnLayout) {
    TestServer server(consoleConfig());
    UdpClient client;
    EXPECT_EQ(run(server, client, "status"),
              "host:     Test DP\n"
              "version:  Nexuiz build 0~20180908~beta1-5 Debian (gamename Nexuiz)\n"
              "protocol: 3504 (DP7)\n"
              "map:      basement\n"
              "timing:   4.4% CPU, 0.00% lost, offset avg 1.3ms, max 16.1ms, sdev 2.2ms\n"
              "players:  2 active (8 max)\n"
              "\n"
              "#1   [BOT]Airhead        7   2:29:00\n"
              "   botclient\n"
              "#3   ^1ALongerNameTha   -2   1:02:00\n"
              "   192.0.2.11:26011\n");
}

TEST(DarkPlacesConsole, CommandsPrintAndChange) {
    const struct {
        std::string command;
        std::string output;
        std::string then;      // a command run next
        std::string thenShows; // its output
    } cases[] = {
        {"kick [bot]AIRHEAD", "Client \"[BOT]Airhead\" dropped\n^4[BOT]Airhead^4 disconnected\n",
         "status", "#3   ^1ALonger"},
        {"kick # 3 flooding",
         "Client \"^1ALongerNameThanSixteen\" dropped\n"
         "^4^1ALongerNameThanSixteen^4 disconnected\n",
         "status", "#1   [BOT]Airhead"},
        {"kick Nobody", "", "status", "players:  2 active"},
        {"kick # 2", "", "status", "players:  2 active"},
        {"timelimit", "\"timelimit\" is \"20\" [\"0\"]\n", "", ""},
        {"timelimit 30 extra", "", "timelimit", "\"timelimit\" is \"30\" [\"0\"]\n"},
        {"set timelimit 15", "", "timelimit", "\"timelimit\" is \"15\" [\"0\"]\n"},
        {"set",
         "Set: wrong number of parameters, usage: set <variablename> <value> "
         "[<description>]\n",
         "", ""},
        {"set note hello world again", "", "cvarlist no",
         "note is \"hello\" [\"hello\"] world\n1 cvar beginning with \"no\"\n"},
        {"set note2 x", "", "cvarlist note", "note2 is \"x\" [\"x\"] custom cvar\n"},
        {"cvarlist",
         "hostname is \"Test DP\" [\"Nexuiz 2.5.2 Server\"] server message\n"
         "timelimit is \"20\" [\"0\"] ends level at this time (in minutes)\n"
         "2 cvar(s)\n",
         "", ""},
        {"cvarlist zz", "0 cvars beginning with \"zz\"\n", "", ""},
        {"hostname \"New Name\"", "", "hostname", "\"hostname\" is \"New Name\" [\"Nexuiz"},
        {"frobnicate now", "Unknown command \"frobnicate\"\n", "", ""},
        {"rcon_secure", "\"rcon_secure\" is \"0\" [\"1\"]\n", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        TestServer server(consoleConfig());
        UdpClient client;
        EXPECT_EQ(run(server, client, c.command), c.output);
        if (!c.then.empty()) {
            const std::string shown = run(server, client, c.then);
            EXPECT_NE(shown.find(c.thenShows), std::string::npos) << shown;
        }
    }
}

TEST(DarkPlacesConsole, HostnameSetOverRconShowsInTheNextStatusReply) {
    Config config = consoleConfig();
    config.statusFloodWindow = std::chrono::milliseconds(0);
    TestServer server(config);
    UdpClient client;
    ASSERT_EQ(ask(server, client, statusRequest(Game::DarkPlaces)).size(), 1u);
    run(server, client, "set hostname Renamed");
    const auto status = ask(server, client, statusRequest(Game::DarkPlaces));
    ASSERT_EQ(status.size(), 1u);
    EXPECT_NE(status[0].bytes.find("\\hostname\\Renamed\n"), std::string::npos) << status[0].bytes;
}

TEST(DarkPlacesConsole, RconSecureSwitchedOverRconTakesEffectAtOnce) {
    TestServer server(consoleConfig());
    UdpClient client;
    EXPECT_EQ(run(server, client, "rcon_secure 2"), "");
    EXPECT_EQ(server.config().rconSecure, 2);
    EXPECT_TRUE(ask(server, client, oob + "rcon pw timelimit").empty());
    const std::string timeSigned = secureRconRequest(
        "TIME", "pw", rconTime(std::chrono::system_clock::now()), "set rcon_secure 1");
    EXPECT_TRUE(ask(server, client, timeSigned).empty());
    server.setConfig([&] {
        Config config = server.config();
        config.rconSecure = 1;
        return config;
    }());
    EXPECT_EQ(ask(server, client, timeSigned).size(), 1u);
    EXPECT_EQ(server.config().rconSecure, 1);
    EXPECT_EQ(server.config().rconPassword, "pw"); // the password stays, as on the real server
}

} // namespace
} // namespace kestrun::testserver::test
