// SPDX-License-Identifier: GPL-3.0-or-later
// The replies of the operator's commands, as each engine prints them, read as rows.
#include "kestrun/core/AdminReplies.h"

#include <gtest/gtest.h>

namespace {

using kestrun::core::GameType;
namespace core = kestrun::core;

constexpr GameType QW = GameType::QuakeWorld;
constexpr GameType Q2 = GameType::Quake2;
constexpr GameType Q3 = GameType::Quake3;
constexpr GameType DP = GameType::DarkPlaces;

// ioquake3 since 2014 (seen, OpenArena): a white code of the engine's own before each address,
// which a name that fills its column meets without a blank.
constexpr const char* kIoQuake3Status =
    "map: oasis\n"
    "cl score ping name            address                                 rate \n"
    "-- ----- ---- --------------- --------------------------------------- -----\n"
    " 0     3    0 ^1Sarge^7       ^7bot                                     16384\n"
    " 1    12   48 Big Bad Wolf    ^7127.0.0.1:27961                         25000\n"
    " 2    -1 CNCT ^3Mr ^7T        ^7[::1]:27962                             25000\n"
    " 3     0   50 A Name Of 16^2ch^7127.0.0.1:27963                         25000\n"
    " 4     0   50 ^7bot                                     25000\n";
// Quake 3 1.32 and ioquake3 before 2014.
constexpr const char* kOldQuake3Status =
    "map: q3dm17\n"
    "num score ping name            lastmsg address               qport rate\n"
    "--- ----- ---- --------------- ------- --------------------- ----- -----\n"
    "  0     5   33 Anarki^7              0 10.9.8.7:27960        12345 25000\n"
    "  7     0 ZMBI Two  Words^7         50 bot                       0 16384\n";
constexpr const char* kYamagiStatus =
    "map              : q2dm1\n"
    "num score ping name            lastmsg address               qport \n"
    "--- ----- ---- --------------- ------- --------------------- ------\n"
    "  0     7   41 Player One            0 127.0.0.1:27911       51234\n"
    "  1     0 CNCT 12 34                12 loopback              12\n";
// mvdsv 0.35: the heading as seen; a player is a line of name, ping, frags and the user id in gold
// digits (0x12 is '0'), then his address and his real address (not seen with a player: no client
// joins the tests' server; the test server prints the address unindented). A name may be high-bit
// bytes.
constexpr const char* kMvdsvStatus = "net address                 : 127.0.0.1:27500\n"
                                     "cpu utilization (overall)   :   1%\n"
                                     "cpu utilization (recording) :   0%\n"
                                     "avg response time           : 0 ms\n"
                                     "packets/frame               :  0.00 (0)\n"
                                     "name               ping frags   id\n"
                                     "  address\n"
                                     "  real ip\n"
                                     "------------------ ---- ----- ------\n"
                                     "Player One           12     5 \x13\x1a\n"
                                     "  127.0.0.1\n"
                                     "  127.0.0.1\n"
                                     "\xc7\xef\xec\xe4 5 6    999   -2 \x14\x12\x12 (s)\n"
                                     "  10.9.8.7\n"
                                     "  10.9.8.7\n";
// Nexuiz's "status 1" (seen): every row begins with a colour code.
constexpr const char* kNexuizStatus =
    "host:     Nexuiz Server\n"
    "version:  Nexuiz 2.5.2 build Oct  1 2009 (gamename nexuiz)\n"
    "protocol: 3504 (DP7)\n"
    "map:      dieselpower\n"
    "players:  3 active (8 max)\n"
    "\n"
    "^2IP                                             %pl ping  time   frags  no   name\n"
    "^7botclient                                        0    0  0:02:11   12  #1   ^7[BOT]Mystery\n"
    "^3127.0.0.1:40321                                  0   32  0:01:03   -3  #2   ^7^1Red "
    "^7Baron\n"
    "^7botclient                                        0    0  0:02:11    0  #10  ^7#3 x 4\n";

std::string rowOf(const core::StatusPlayer& p) {
    return std::to_string(p.id) + "|" + p.name + "|" + p.address + "|" + std::to_string(p.score) +
           "|" + std::to_string(p.ping) + (p.bot ? "|bot" : "");
}

TEST(AdminReplies, StatusRowsFromBothEnds) {
    struct Case {
        const char* what;
        GameType type;
        const char* reply;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"ioquake3",
         Q3,
         kIoQuake3Status,
         {"0|^1Sarge^7|bot|3|0|bot", "1|Big Bad Wolf|127.0.0.1:27961|12|48",
          "2|^3Mr ^7T|[::1]:27962|-1|-1", "3|A Name Of 16^2ch|127.0.0.1:27963|0|50",
          "4||bot|0|50|bot"}},
        {"quake3 1.32",
         Q3,
         kOldQuake3Status,
         {"0|Anarki|10.9.8.7:27960|5|33", "7|Two  Words|bot|0|-1|bot"}},
        {"yamagi",
         Q2,
         kYamagiStatus,
         {"0|Player One|127.0.0.1:27911|7|41", "1|12 34|loopback|0|-1"}},
        {"mvdsv",
         QW,
         kMvdsvStatus,
         {"18|Player One|127.0.0.1|5|12", "200|\xc7\xef\xec\xe4 5 6|10.9.8.7|-2|999"}},
        {"mvdsv empty",
         QW,
         "name               ping frags   id\n  address\n  real ip\n------------------ ---- ----- "
         "------\n\n",
         {}},
        {"nexuiz",
         DP,
         kNexuizStatus,
         {"1|[BOT]Mystery|botclient|12|0|bot", "2|^1Red ^7Baron|127.0.0.1:40321|-3|32",
          "10|#3 x 4|botclient|0|0|bot"}},
        {"no heading", Q3, " 0     3    0 Sarge bot 16384\n", {}},
        {"other engine's form", DP, kIoQuake3Status, {}},
        {"unknown game", GameType::Unknown, kIoQuake3Status, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> rows;
        for (const core::StatusPlayer& p : core::parsePlayerStatus(c.reply, c.type))
            rows.push_back(rowOf(p));
        EXPECT_EQ(rows, c.rows);
    }
}

TEST(AdminReplies, BanAddressOfAStatusAddress) {
    const std::pair<std::string_view, const char*> cases[] = {
        {"10.9.8.7:27960", "10.9.8.7"},
        {"10.9.8.7", "10.9.8.7"},
        {"[::1]:27960", "::1"},
        {"2001:db8::7", "2001:db8::7"},
        {"bot", ""},
        {"botclient", ""},
        {"loopback", ""},
        {"local", ""},
        {"[::1", ""},
        {"10.9.8:27960", ""},
        {"", ""},
        {"[10.9.8.7]:1", ""},
        {std::string_view("10.9.8.7\0x", 10), ""},
    };
    for (const auto& [status, address] : cases)
        EXPECT_EQ(core::banAddressOf(status), address) << status;
}

TEST(AdminReplies, PlayersMatchedByUseridOrName) {
    const auto row = [](int id, const char* name) {
        core::StatusPlayer p;
        p.id = id;
        p.name = name;
        return p;
    };
    const std::vector<core::StatusPlayer> rows = {row(18, "Player"),     row(19, "Player"),
                                                  row(3, "^1Rail^7God"), row(4, "RailGod2"),
                                                  row(5, "^2Twin"),      row(6, "^3Twin")};
    struct Case {
        const char* what;
        GameType type;
        const char* name;
        int userid;
        std::optional<std::size_t> row;
    };
    const Case cases[] = {
        {"qw by userid though names repeat", QW, "Player", 19, 1},
        {"qw never by name", QW, "^1Rail^7God", 77, std::nullopt},
        {"exact bytes", Q3, "^1Rail^7God", -1, 2},
        {"without codes", Q3, "RailGod", -1, 2},
        {"repeated name", Q3, "Player", -1, std::nullopt},
        {"codes make two alike", DP, "Twin", -1, std::nullopt},
        {"exact beats alike", DP, "^2Twin", -1, 4},
        {"none", Q2, "Nobody", -1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(core::matchStatusPlayer(rows, c.name, c.userid, c.type), c.row);
    }
}

std::string banOf(const core::Ban& b) {
    std::string text = b.target;
    if (b.secondsLeft)
        text += "|" + std::to_string(static_cast<int>(*b.secondsLeft * 1000)) + "ms";
    if (b.number)
        text += "|#" + std::to_string(*b.number);
    return text;
}

TEST(AdminReplies, BanListings) {
    struct Case {
        const char* what;
        GameType type;
        const char* reply;
        std::vector<std::string> bans;
    };
    const Case cases[] = {
        {"ioquake3 engine",
         Q3,
         "Ban #1: 10.9.8.7/32\nBan #2: 2001:db8::/64\nExcept #3: 10.9.8.8/32\n",
         {"10.9.8.7/32|#1", "2001:db8::/64|#2"}},
        {"ioquake3 game module's list is not the engine's",
         Q3,
         "\"g_banIPs\" is:\"10.9.8.7 ^7\" default:\"^7\"\n",
         {}},
        {"mvdsv",
         QW,
         "Filter list:\n 10.  9.  8.  7 |  ban | 599 s\n 10.  9.  8.  0 |  ban | 30 s\n"
         "127.  0.  0.  1 | safe | permanent\n  1.  2.  3.  4 |  ban | permanent\n",
         {"10.9.8.7|599000ms", "10.9.8|30000ms", "1.2.3.4"}},
        {"yamagi", Q2, "Filter list:\n  1.  2.  3.  4\n 10.  9.  0.  0\n", {"1.2.3.4", "10.9"}},
        {"nexuiz",
         DP,
         "^2Listing all existing active bans:\n#0: 10.9.8.7 is still banned for 599.149998 "
         "seconds\n#3: 1.2.3 is still banned for 12 seconds\n",
         {"10.9.8.7|599149ms|#0", "1.2.3|12000ms|#3"}},
        {"empty", Q2, "Filter list:\n", {}},
        {"bad octet", Q2, "Filter list:\n  1.  2.  3.999\n  1.  2.  3\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> bans;
        for (const core::Ban& b : core::parseBans(c.reply, c.type))
            bans.push_back(banOf(b));
        EXPECT_EQ(bans, c.bans);
    }
}

TEST(AdminReplies, MapAndCommandListings) {
    struct Case {
        const char* what;
        bool commands;
        GameType type;
        const char* reply;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"dir maps bsp",
         false,
         Q3,
         "Directory of maps bsp\n---------------\noasis.bsp\nam_galmevish.BSP\nreadme.txt\n",
         {"oasis", "am_galmevish"}},
        {"listmaps", false, Q2, "q2dm1\nq2dm2.bsp\nbase1\n\n", {"q2dm1", "q2dm2", "base1"}},
        {"maps",
         false,
         DP,
         "^1 39 maps found :\n^7dieselpower (Q3BSP46 ) Diesel Power\nfootball (Q3BSP46 )\n"
         "bad name (Q3BSP46 ) x\n",
         {"dieselpower", "football"}},
        {"qw lists none", false, QW, "dm2\ndm3\n", {}},
        {"cmdlist",
         true,
         Q3,
         "cmdlist\nmap\n+attack\nsv_cmd\n245 commands\n",
         {"cmdlist", "map", "+attack", "sv_cmd"}},
        {"mvdsv cmdlist", true, QW, "status\nkick\n------------\n2 commands\n", {"status", "kick"}},
        {"dp cmdlist",
         true,
         DP,
         "changelevel : change to another level, bringing along all connected clients\n"
         "^2ban^7: ban an address\n"
         "2 commands\n",
         {"changelevel", "ban"}},
        {"refusal is no command", true, QW, "Command not valid.\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.commands ? core::parseCommandNames(c.reply, c.type)
                             : core::parseMaps(c.reply, c.type),
                  c.names);
    }
}

// Every cut of a real reply, and every byte changed, gives rows or none, never a fault.
TEST(AdminReplies, AnyBytesGiveRowsOrNone) {
    const std::pair<GameType, std::string_view> replies[] = {{Q3, kIoQuake3Status},
                                                             {Q3, kOldQuake3Status},
                                                             {Q2, kYamagiStatus},
                                                             {QW, kMvdsvStatus},
                                                             {DP, kNexuizStatus}};
    for (const auto& [type, full] : replies) {
        const std::size_t whole = core::parsePlayerStatus(full, type).size();
        for (std::size_t cut = 0; cut <= full.size(); ++cut) {
            const std::string_view part = full.substr(0, cut);
            EXPECT_LE(core::parsePlayerStatus(part, type).size(), whole);
            core::parseBans(part, type);
            core::parseMaps(part, type);
            core::parseCommandNames(part, type);
        }
        std::string changed(full);
        for (std::size_t at = 0; at < changed.size(); ++at) {
            const char kept = changed[at];
            for (const char c : {'\0', '\n', '#', '^', ':', '\xff'}) {
                changed[at] = c;
                EXPECT_LE(core::parsePlayerStatus(changed, type).size(), whole + 1);
            }
            changed[at] = kept;
        }
    }
}

} // namespace
