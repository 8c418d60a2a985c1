// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrun/testserver/TestServer.h"

#include <algorithm>
#include <string>

namespace kestrun::testserver {

namespace {

// Flag columns are written where each game prints them: Quake 2 (and QuakeWorld here) as
// archive '*', user 'U', server 'S', latch 'L'; ioquake3 as S s U R I A L C ?.
Config quakeWorld() {
    Config config;
    config.game = Game::QuakeWorld;
    config.keys = {{"maxfps", "77"},
                   {"pm_ktjump", "1"},
                   {"*version", "MVDSV 0.36"},
                   {"*z_ext", "511"},
                   {"maxclients", "16"},
                   {"*gamedir", "qw"},
                   {"deathmatch", "3"},
                   {"teamplay", "0"},
                   {"timelimit", "10"},
                   {"fraglimit", "0"},
                   {"hostname", "Kestrun \x10"
                                "demo\x11 QuakeWorld"},
                   {"map", "dm6"}};
    config.players = {
        {12, 23, 14, 25,
         "\xe2\xec\xef\xef\xe4"
         "bath",
         "base", 4, 4},
        {15, 17, 9, 48,
         "\x10"
         "kt\x11"
         "Zero",
         "base", 13, 13},
        {16, 4, 3, 112, "newbie", "base", 0, 0},
        {18, -2, 1, 37, "Phantom \xcd\xe1\xee", "base", 11, 2},
    };
    config.cvars = {{"hostname",
                     "Kestrun \x10"
                     "demo\x11 QuakeWorld",
                     "  S "},
                    {"map", "dm6", "  S "},
                    {"deathmatch", "3", "  S "},
                    {"timelimit", "10", "  S "},
                    {"fraglimit", "0", "  S "},
                    {"sv_gamedir", "qw", "    "},
                    {"sys_ticrate", "0.013", "    "}};
    config.maps = {"start", "e1m1", "e1m2", "e1m3", "e1m4", "e1m5", "e1m6",   "e1m7",    "e1m8",
                   "dm1",   "dm2",  "dm3",  "dm4",  "dm5",  "dm6",  "ztndm3", "aerowalk"};
    return config;
}

Config quake2() {
    Config config;
    config.game = Game::Quake2;
    config.keys = {{"mapname", "q2dm1"},
                   {"cheats", "0"},
                   {"deathmatch", "1"},
                   {"dmflags", "16"},
                   {"fraglimit", "25"},
                   {"timelimit", "15"},
                   {"maxclients", "8"},
                   {"hostname", "Kestrun demo Quake 2"},
                   {"version", "3.20 x86_64 Linux"}};
    config.players = {
        {0, 12, 0, 35, "Cobalt", "male/grunt", 0, 0},
        {0, 9, 0, 72, "Major Payne", "male/major", 0, 0},
        {0, 3, 0, 140, "\xd2\xe8\xe9\xee\xef", "cyborg/oni911", 0, 0},
    };
    config.cvars = {{"hostname", "Kestrun demo Quake 2", "* S "},
                    {"mapname", "q2dm1", "  S-"},
                    {"maxclients", "8", "  SL"},
                    {"deathmatch", "1", "  SL"},
                    {"fraglimit", "25", "  S "},
                    {"timelimit", "15", "  S "},
                    {"sv_gravity", "800", "    "}};
    config.maps = {"base1", "base2", "base3", "q2dm1", "q2dm2", "q2dm3", "q2dm4",
                   "q2dm5", "q2dm6", "q2dm7", "q2dm8", "fact1", "city1"};
    return config;
}

Config quake3() {
    Config config;
    config.game = Game::Quake3;
    config.keys = {{"sv_hostname", "^1Kestrun ^7demo ^4Arena"},
                   {"mapname", "q3dm17"},
                   {"sv_maxclients", "12"},
                   {"g_gametype", "0"},
                   {"fraglimit", "20"},
                   {"timelimit", "15"},
                   {"sv_privateClients", "0"},
                   {"g_needpass", "0"},
                   {"protocol", "68"},
                   {"version", "ioq3 1.36 linux-x86_64"},
                   {"gamename", "baseq3"}};
    config.players = {
        {0, 21, 0, 48, "^1R^7ail^1G^7od", "base", 0, 0},
        {0, 14, 0, 63, "Sarge", "base", 0, 0},
        {0, 8, 0, 0, "^4Blue^7Bot", "base", 0, 0},
        {0, -1, 0, 999, "^3Unnamed ^5Player", "base", 0, 0},
    };
    config.cvars = {{"sv_hostname", "^1Kestrun ^7demo ^4Arena", "S    A   "},
                    {"mapname", "q3dm17", "S  R     "},
                    {"sv_maxclients", "12", "S    AL  "},
                    {"g_gametype", "0", "S     L  "},
                    {"fraglimit", "20", "S    A   "},
                    {"timelimit", "15", "S    A   "},
                    {"sv_pure", "1", " s       "},
                    {"sv_fps", "20", "         "},
                    {"g_motd", "Welcome to Kestrun", "     A   "}};
    config.cvarListing = CvarListing::IoQuake3;
    for (int i = 1; i <= 19; ++i) {
        config.maps.push_back("q3dm" + std::to_string(i));
    }
    for (int i = 1; i <= 6; ++i) {
        config.maps.push_back("q3tourney" + std::to_string(i));
    }
    for (int i = 1; i <= 4; ++i) {
        config.maps.push_back("q3ctf" + std::to_string(i));
    }
    return config;
}

// Nexuiz's keys in the order its server sends them; two bots among the players.
Config darkPlaces() {
    Config config;
    config.game = Game::DarkPlaces;
    config.keys = {{"gamename", "Nexuiz"},   {"modname", "data"},
                   {"gameversion", "20000"}, {"sv_maxclients", "8"},
                   {"clients", "4"},         {"bots", "2"},
                   {"mapname", "basement"},  {"hostname", "Kestrun demo Nexuiz"},
                   {"protocol", "3"},        {"qcstatus", "dm:2.5.2::score!!"}};
    Player fragger{1, 17, 12, 35, "^1Frag^7Master"};
    Player camper{2, 4, 7, 88, "Camper"};
    Player airhead{3, 9, 12, 0, "[BOT]Airhead"};
    airhead.bot = true;
    Player gator{4, 6, 12, 0, "[BOT]Gator"};
    gator.bot = true;
    config.players = {fragger, camper, airhead, gator};
    config.cvars = {
        {"hostname", "Kestrun demo Nexuiz", "", "Nexuiz 2.5.2 Server",
         "server message to show in server browser"},
        {"sv_maxclients", "8", "", "8", "maximum number of clients on the server"},
        {"timelimit", "20", "", "0", "ends level at this time (in minutes)"},
        {"fraglimit", "30", "", "0", "ends level if this many frags is reached by any player"},
        {"g_maplist", "basement bloodprison", "", "", "the list of maps to be cycled among"},
        {"sv_gravity", "800", "", "800", "how fast you fall (512 = roughly earth gravity)"},
        {"bot_number", "2", "", "0", "number of bots to add"},
    };
    // Nexuiz 2.5.2's own maps.
    config.maps = {"aggressor",   "aneurysm",   "basement",   "basementctf", "bleach",
                   "bloodprison", "bluesky",    "darkzone",   "downer",      "eggandbacon",
                   "evilspace",   "farewell",   "final_rage", "reslimed",    "ruiner",
                   "runningman",  "silvercity", "skyway",     "slimepit",    "soylent",
                   "starship",    "stormkeep",  "strength",   "toxic",       "warfare"};
    return config;
}

} // namespace

Config demoConfig(Game game) {
    Config config = game == Game::QuakeWorld   ? quakeWorld()
                    : game == Game::Quake2     ? quake2()
                    : game == Game::DarkPlaces ? darkPlaces()
                                               : quake3();
    config.rconPassword = "secret";
    return config;
}

std::vector<Player> generatePlayers(std::size_t count) {
    std::vector<Player> players;
    players.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const int n = static_cast<int>(i);
        Player player;
        player.userid = 100 + n;
        player.score = (n * 7) % 31 - 3;
        player.minutes = n % 45;
        player.ping = 20 + (n * 13) % 180;
        player.name = "Player " + std::to_string(i + 1);
        player.top = n % 14;
        player.bottom = (n + 5) % 14;
        players.push_back(std::move(player));
    }
    return players;
}

std::vector<Cvar> generateCvars(std::size_t count) {
    std::vector<Cvar> cvars;
    cvars.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string number = std::to_string(i);
        const std::string value = std::to_string((i * 37) % 1000);
        // About 86 bytes a line in DarkPlaces' listing, as Nexuiz's own variables average.
        cvars.push_back(
            {"generated_" + std::string(4 - std::min<std::size_t>(4, number.size()), '0') + number,
             value, "", value, "generated variable number " + number + ", to make it long enough"});
    }
    return cvars;
}

} // namespace kestrun::testserver
