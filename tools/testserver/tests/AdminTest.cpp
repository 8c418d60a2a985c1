// SPDX-License-Identifier: GPL-3.0-or-later
// The operator's actions over rcon: bans added, listed and removed, say, the map list and the map
// change, cmdlist and the status rows with addresses, each in its game's exact words (as
// OpenArena 0.8.8, mvdsv 0.35 and Nexuiz's DarkPlaces print them, and Yamagi Quake 2's source).
#include "Support.h"

#include <gtest/gtest.h>

#include <regex>

namespace kestrun::testserver::test {
namespace {

// One human with a known address and one bot (QuakeWorld and Quake 2 have no bots: two humans).
Config adminConfig(Game game) {
    Config config;
    config.game = game;
    config.rconPassword = "pw";
    config.rconSecure = 0;
    const std::string mapKey = game == Game::QuakeWorld ? "map" : "mapname";
    const std::string hostKey = game == Game::Quake3 ? "sv_hostname" : "hostname";
    config.keys = {{hostKey, "Admin Host"}, {mapKey, "start"}};
    Player human{12, 25, 7, 48, "^1R^7ail"};
    human.address = "203.0.113.5:27960";
    Player bot{13, 0, 0, 0, "Angelyss"};
    bot.bot = game == Game::Quake3 || game == Game::DarkPlaces;
    bot.address = bot.bot ? "" : "198.51.100.7:27001";
    config.players = {human, bot};
    config.maps = {"start", "q3dm17", "dm6", "q2dm3", "basement", "bloodprison"};
    return config;
}

struct Step {
    std::string command;
    std::string output;   // exact, unless pattern
    bool pattern = false; // output is a regular expression the whole text must match
};

struct Script {
    const char* name;
    Game game;
    std::vector<Step> steps;
    std::string mapAfter; // the map key at the end
};

const Script scripts[] = {
    {"Quake3EngineBans",
     Game::Quake3,
     {{"listbans", ""},
      {"banaddr 10.9.8.7", "Added ban: 10.9.8.7/32\n"},
      {"banaddr 10.8.0.0/16", "Added ban: 10.8.0.0/16\n"},
      {"listbans", "Ban #1: 10.9.8.7/32\nBan #2: 10.8.0.0/16\n"},
      {"bandel 1", "Deleting ban 10.9.8.7/32\n"},
      {"listbans", "Ban #1: 10.8.0.0/16\n"},
      {"bandel 5", "Error: Invalid ban number given\n"},
      {"bandel 10.8.0.0/16", "Deleting ban 10.8.0.0/16\n"},
      {"listbans", ""}},
     "start"},
    {"Quake3WiderBanTakesThePlaceOfNarrowerOnes",
     Game::Quake3,
     {{"banaddr 10.9.8.7", "Added ban: 10.9.8.7/32\n"},
      {"banaddr 10.9.0.0/16", "Added ban: 10.9.0.0/16\n"},
      {"listbans", "Ban #1: 10.9.0.0/16\n"},
      {"banaddr 10.9.1.2", "Error: Ban 10.9.0.0/16 supersedes ban 10.9.1.2/32\n"},
      {"banaddr 10.9.0.0/16", "Error: Ban 10.9.0.0/16 supersedes ban 10.9.0.0/16\n"},
      {"listbans", "Ban #1: 10.9.0.0/16\n"},
      {"bandel 10.9.8.7", ""},
      {"flushbans", "All bans and exceptions have been deleted.\n"},
      {"listbans", ""}},
     "start"},
    {"Quake3BansAPlayerBySlot",
     Game::Quake3,
     {{"banaddr", "Usage: banaddr (ip[/subnet] | clientnum [subnet])\n"},
      {"banaddr 1", "Error: Can ban players connected via the internet only.\n"},
      {"banaddr 0", "Added ban: 203.0.113.5/32\n"},
      {"bandel 203.0.113.5/32", "Deleting ban 203.0.113.5/32\n"}},
     "start"},
    {"Quake3GameModuleBans",
     Game::Quake3,
     {{"listip", "\"g_banIPs\" is:\"^7\", the default\n"},
      {"addip 10.9.8.7", ""},
      {"addip 10.9.*.*", ""},
      {"listip", "\"g_banIPs\" is:\"10.9.8.7 10.9.*.* ^7\" default:\"^7\"\n"},
      {"removeip 10.9.8.7", "Removed.\n"},
      {"removeip 1.2.3.4", "Didn't find 1.2.3.4.\n"},
      {"addip", "Usage:  addip <ip-mask>\n"},
      {"removeip", "Usage:  sv removeip <ip-mask>\n"},
      {"removeip 10.9", "Removed.\n"},
      {"listip", "\"g_banIPs\" is:\"^7\", the default\n"}},
     "start"},
    {"QuakeWorldFilters",
     Game::QuakeWorld,
     {{"listip", "Filter list:\n"},
      {"addip 10.9.8.7 ban +600", ""},
      {"addip 10.9 ban +60", ""},
      {"addip 1.2.3.4", ""},
      {"listip", "Filter list:\n 10.  9.  8.  7 |  ban | 599 s\n 10.  9.  0.  0 |  ban | 59 s\n"
                 "  1.  2.  3.  4 |  ban\n"},
      {"addip", "Bad filter address: \n"},
      {"removeip 10.9.8.7", "Removed.\n"},
      {"removeip 5.5.5.5", "Didn't find 5.5.5.5.\n"},
      {"writeip", "Writing qw/listip.cfg.\n"},
      {"removeip 10.9", "Removed.\n"},
      {"removeip 1.2.3.4", "Removed.\n"},
      {"listip", "Filter list:\n"}},
     "start"},
    {"Quake2Filters",
     Game::Quake2,
     {{"sv listip", "Filter list:\n"},
      {"sv addip 10.9.8.7", ""},
      {"sv addip 10.9", ""},
      {"sv listip", "Filter list:\n 10.  9.  8.  7\n 10.  9.  0.  0\n"},
      {"sv writeip", "Writing baseq2/listip.cfg.\n"},
      {"sv removeip 10.9.8.7", "Removed.\n"},
      {"sv removeip 10.9.8.7", "Didn't find 10.9.8.7.\n"},
      {"sv addip", "Usage:  addip <ip-mask>\n"},
      {"sv removeip", "Usage:  sv removeip <ip-mask>\n"},
      {"sv frobnicate", "Unknown server command \"frobnicate\"\n"},
      {"sv removeip 10.9", "Removed.\n"},
      {"sv listip", "Filter list:\n"}},
     "start"},
    {"DarkPlacesBanSlots",
     Game::DarkPlaces,
     {{"sv_cmd bans", ""},
      {"sv_cmd ban 10.9.8.7 600 test reason", ""},
      {"sv_cmd ban 10.9 60", ""},
      {"sv_cmd bans",
       "#0: 10\\.9\\.8\\.7 is still banned for 599\\.[0-9]{6} seconds\n"
       "#1: 10\\.9 is still banned for 59\\.[0-9]{6} seconds\n",
       true},
      // The freed slot keeps the later ban's number and takes the next ban, for 5400 s.
      {"sv_cmd unban 0", ""},
      {"sv_cmd unban 7", ""},
      {"sv_cmd bans", "#1: 10\\.9 is still banned for 59\\.[0-9]{6} seconds\n", true},
      {"sv_cmd ban", "Invalid command. For a list of supported commands, try sv_cmd help.\n"},
      {"sv_cmd ban 10.1.1.1", ""},
      {"sv_cmd bans",
       "#0: 10\\.1\\.1\\.1 is still banned for 5399\\.[0-9]{6} seconds\n"
       "#1: 10\\.9 is still banned for 59\\.[0-9]{6} seconds\n",
       true},
      {"sv_cmd unban 0", ""},
      {"sv_cmd unban 1", ""},
      {"sv_cmd bans", ""}},
     "start"},
    {"Quake3MapsAndSay",
     Game::Quake3,
     {{"dir maps bsp",
       "Directory of maps bsp\n---------------\nstart.bsp\nq3dm17.bsp\ndm6.bsp\nq2dm3.bsp\n"
       "basement.bsp\nbloodprison.bsp\n"},
      {"map nosuchmap", "Can't find map maps/nosuchmap.bsp\n"},
      {"map", "Can't find map maps/.bsp\n"},
      {"map q3dm17", ""},
      {"say hello there", "console: hello there\n"},
      {"say", ""}},
     "q3dm17"},
    {"QuakeWorldMapsAndSay",
     Game::QuakeWorld,
     {{"ls maps", "Command not valid.\n"},
      {"map nosuchmap", "Can't find maps/nosuchmap.bsp\n"},
      {"map", "map <levelname> [<entityfile>] : continue game on a new level\n"},
      {"map dm6", ""},
      {"say hello there", ""}},
     "dm6"},
    {"Quake2MapsAndSay",
     Game::Quake2,
     {{"listmaps", "start\nq3dm17\ndm6\nq2dm3\nbasement\nbloodprison\n"},
      {"map nosuchmap", "Can't find maps/nosuchmap.bsp\n"},
      {"gamemap q2dm3", ""},
      {"say hello there", "console: hello there\n"}},
     "q2dm3"},
    {"DarkPlacesMapsAndSay",
     Game::DarkPlaces,
     {{"maps", "^1 6 maps found :\n"
               "           start (Q3BSP46 ) \n          q3dm17 (Q3BSP46 ) \n"
               "             dm6 (Q3BSP46 ) \n           q2dm3 (Q3BSP46 ) \n"
               "        basement (Q3BSP46 ) \n     bloodprison (Q3BSP46 ) \n\n"},
      {"changelevel nosuchmap",
       "SpawnServer: nosuchmap\nSpawnServer: no map file named maps/nosuchmap.bsp\n"},
      {"changelevel basement", "SpawnServer: basement\nServer spawned.\n"},
      {"map bloodprison", "Host_ShutdownServer\nSpawnServer: bloodprison\nServer spawned.\n"},
      {"say hello there", "<Admin Host> hello there\n"}},
     "bloodprison"},
};

std::string mapKey(const Config& config) {
    for (const auto& [key, value] : config.keys) {
        if (key == "map" || key == "mapname") {
            return value;
        }
    }
    return {};
}

TEST(Admin, EachCommandAnswersAsTheGameDoesAndChangesWhatItReadsBack) {
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        TestServer server(adminConfig(script.game));
        UdpClient client;
        for (const Step& step : script.steps) {
            SCOPED_TRACE(step.command);
            const std::string text =
                consoleText(script.game, ask(server, client, rconRequest("pw", step.command)));
            if (step.pattern) {
                EXPECT_TRUE(std::regex_match(text, std::regex(step.output))) << text;
            } else {
                EXPECT_EQ(text, step.output);
            }
        }
        const Config after = server.config();
        EXPECT_EQ(mapKey(after), script.mapAfter);
        // Every ban a script adds it removes.
        for (const Ban& ban : after.bans) {
            EXPECT_EQ(ban.address, "");
        }
    }
}

TEST(Admin, StateTheCommandsLeaveIsReadableThroughTheInterface) {
    TestServer server(adminConfig(Game::QuakeWorld));
    UdpClient client;
    for (const char* command : {"addip 10.9.8.7 ban +600", "say first words", "writeip",
                                "removeip 10.9.8.7", "say second words"}) {
        ask(server, client, rconRequest("pw", command));
    }
    const Config after = server.config();
    EXPECT_TRUE(after.bans.empty());
    ASSERT_EQ(after.writtenBans.size(), 1u);
    EXPECT_EQ(after.writtenBans[0].address, "10.9.8.7");
    EXPECT_EQ(after.said, (std::vector<std::string>{"first words", "second words"}));
}

// The player rows of rcon "status": the human's address and the bot's mark, in each layout.
TEST(Admin, StatusRowsShowEachPlayersAddress) {
    const struct {
        const char* name;
        Game game;
        Quake3Status form;
        std::string command;
        std::string headingEnd; // how the last heading line ends
        std::string rows;       // the text after it
    } cases[] = {
        {"IoQuake3", Game::Quake3, Quake3Status::Since2014, "status", "-----\n",
         " 0    25   48 ^1R^7ail            ^7203.0.113.5:27960                       25000\n"
         " 1     0    0 Angelyss        ^7bot                                     16384\n\n"},
        {"IoQuake3Before2014", Game::Quake3, Quake3Status::Before2014, "status", "-----\n",
         "  0    25   48 ^1R^7ail^7             50 203.0.113.5:27960      1000 25000\n"
         "  1     0    0 Angelyss^7             50 bot                    1001 16384\n\n"},
        {"Mvdsv", Game::QuakeWorld, Quake3Status::Since2014, "status", "------\n",
         "^1R^7ail             48    25     \x13\x14 \n"
         "203.0.113.5                         \n"
         "Angelyss              0     0     \x13\x15 \n"
         "198.51.100.7                        \n\n"},
        {"YamagiQuake2", Game::Quake2, Quake3Status::Since2014, "status", "------\n",
         "  0    25   48 ^1R^7ail             50 203.0.113.5:27960      1000\n"
         "  1     0    0 Angelyss             50 198.51.100.7:27001     1001\n\n"},
        {"DarkPlacesStatus1", Game::DarkPlaces, Quake3Status::Since2014, "status 1", "no   name\n",
         "^3203.0.113.5:27960                                0   48  0:07:00   25  #12  "
         "^7^1R^7ail\n"
         "^7botclient                                        0    0  0:00:00    0  #13  "
         "^7Angelyss\n"},
        {"DarkPlacesStatus", Game::DarkPlaces, Quake3Status::Since2014, "status", "max)\n\n",
         "#12  ^1R^7ail           25   0:07:00\n   203.0.113.5:27960\n"
         "#13  Angelyss            0   0:00:00\n   botclient\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Config config = adminConfig(c.game);
        config.quake3Status = c.form;
        TestServer server(config);
        UdpClient client;
        const std::string text =
            consoleText(c.game, ask(server, client, rconRequest("pw", c.command)));
        const std::size_t heading = text.find(c.headingEnd);
        ASSERT_NE(heading, std::string::npos) << text;
        EXPECT_EQ(text.substr(heading + c.headingEnd.size()), c.rows) << text;
    }
}

// ioquake3 sends a long listing in full datagrams, as OpenArena's "dir maps bsp" of 71 maps
// comes in two.
TEST(Admin, ALongMapListingSpansDatagrams) {
    Config config = adminConfig(Game::Quake3);
    config.maps.clear();
    std::string expected = "Directory of maps bsp\n---------------\n";
    for (int i = 0; i < 120; ++i) {
        config.maps.push_back("generated_map_" + std::to_string(i));
        expected += config.maps.back() + ".bsp\n";
    }
    TestServer server(config);
    UdpClient client;
    const auto reply = ask(server, client, rconRequest("pw", "dir maps bsp"));
    ASSERT_GT(reply.size(), 1u);
    for (std::size_t i = 0; i + 1 < reply.size(); ++i) {
        EXPECT_EQ(reply[i].bytes.size(), 4 + 6 + quake3RconChunk);
    }
    EXPECT_EQ(consoleText(Game::Quake3, reply), expected);
}

TEST(Admin, CommandListsNameTheOperatorsCommands) {
    const struct {
        Game game;
        std::string first; // the first line
        std::vector<std::string> lines;
        std::string last;
    } cases[] = {
        {Game::Quake3, "cmdlist", {"banaddr", "listbans", "dir", "map", "say"}, "59 commands"},
        {Game::QuakeWorld,
         "List of commands:",
         {"addip", "listip", "ls", "writeip"},
         "14/14 commands"},
        {Game::Quake2, "listmaps", {"gamemap", "sv", "say"}, "10 commands"},
        {Game::DarkPlaces,
         "changelevel : change to another level, bringing along all connected clients",
         {"maps : list information about available maps",
          "sv_cmd : calls the server QC function GameCommand with the supplied string as "
          "argument"},
         "9 Commands"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.game));
        TestServer server(adminConfig(c.game));
        UdpClient client;
        const std::string text =
            consoleText(c.game, ask(server, client, rconRequest("pw", "cmdlist")));
        EXPECT_TRUE(text.starts_with(c.first + "\n")) << text;
        EXPECT_TRUE(text.ends_with("\n" + c.last + "\n")) << text;
        for (const std::string& line : c.lines) {
            EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << line;
        }
    }
}

} // namespace
} // namespace kestrun::testserver::test
