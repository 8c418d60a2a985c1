// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a "cvarlist" listing into console variables.
#include "kestrun/core/ConsoleVariables.h"

#include <utility>

#include <gtest/gtest.h>

#include "kestrun/core/CaseBlindOrder.h"

namespace {

namespace core = kestrun::core;
using Rows = std::vector<std::pair<std::string, std::string>>;

Rows parsed(std::string_view listing, core::GameType type = core::GameType::Quake3) {
    Rows rows;
    for (const core::ConsoleVariable& variable : core::parseConsoleVariables(listing, type))
        rows.emplace_back(variable.name, variable.value);
    return rows;
}

struct ListingCase {
    const char* name;
    std::string listing;
    Rows rows;
    core::GameType type = core::GameType::Quake3;
};

TEST(ConsoleVariables, NamesComeCleanFromEveryLayoutAndOtherLinesGiveNone) {
    const ListingCase cases[] = {
        {"Quake 2, 4 flag columns",
         "S    hostname \"Box\"\nSUNL maxclients \"16\"\n     dmflags \"0\"\n3 cvars\n",
         {{"hostname", "Box"}, {"maxclients", "16"}, {"dmflags", "0"}}},
        {"Quake 3 1.32, 7 flag columns",
         "S     A sv_hostname \"Box\"\nSURIALC g_gametype \"4\"\n        timescale \"1\"\n"
         "\n3 total cvars\n3 cvar indexes\n",
         {{"sv_hostname", "Box"}, {"g_gametype", "4"}, {"timescale", "1"}}},
        {"ioquake3, 9 flag columns and a variable of the operator's",
         "S R     A sv_hostname \"Box\"\n        ? mine \"5\"\nSURIALCV? all \"x\"\n",
         {{"sv_hostname", "Box"}, {"mine", "5"}, {"all", "x"}}},
        {"values: empty, with blanks, with a third quote, cut short",
         "S   a \"\"\n    b \"two words \"\n    c \"say \"hi\"\"\n    d \"cut sh",
         {{"a", ""}, {"b", "two words "}, {"c", "say "}, {"d", ""}}},
        {"CR LF line ends", "S    a \"1\"\r\n     b \"2\"\r\n", {{"a", "1"}, {"b", "2"}}},
        {"name at the start of the text", "name \"v\"\n", {{"name", "v"}}},
        {"no quote, or nothing before it", "3 cvars\n\n    \"orphan\"\n", {}},
    };
    for (const ListingCase& c : cases)
        EXPECT_EQ(parsed(c.listing, c.type), c.rows) << c.name;
}

// Lines as Nexuiz's server prints them; the flag-column reading would take "is" for every name.
TEST(ConsoleVariables, DarkPlacesLinesGiveNameAndValueBeforeTheDefault) {
    constexpr auto kDarkPlaces = core::GameType::DarkPlaces;
    const ListingCase cases[] = {
        {"plain, private and empty values, and the closing count",
         "_cl_color is \"102\" [\"102\"] internal storage cvar for current player colors\n"
         "hostname is \"Test DP\" [\"Nexuiz 2.5.2 Server\"] server message to show\n"
         "rcon_password is \"********\" [\"\"] password to authenticate rcon commands\n"
         "vid_x11_display is \"\" [\"\"] nexuiz-linux-*.sh will use this\n"
         "2221 cvar(s)\n",
         {{"_cl_color", "102"},
          {"hostname", "Test DP"},
          {"rcon_password", "********"},
          {"vid_x11_display", ""}},
         kDarkPlaces},
        {"quotes in the value and in the description",
         "rcon_restricted_commands is \"kick \"sv_cmd bans\" status\" [\"kick\"] allowed\n"
         "g_weaponarena is \"0\" [\"0\"] try \"all\" or \"most\"\n",
         {{"rcon_restricted_commands", "kick \"sv_cmd bans\" status"}, {"g_weaponarena", "0"}},
         kDarkPlaces},
        {"cut short before the default, and CR LF",
         "a is \"1\" [\"1\"] x\r\nb is \"cut sh",
         {{"a", "1"}, {"b", ""}},
         kDarkPlaces},
        {"a prefix listing's count and lines that are no variable",
         "\n is \"x\" [\"\"]\nsv_cmd is a command\n0 cvars beginning with \"zz\"\n",
         {},
         kDarkPlaces},
    };
    for (const ListingCase& c : cases)
        EXPECT_EQ(parsed(c.listing, c.type), c.rows) << c.name;
}

TEST(ConsoleVariables, NamesOrderWithoutRegardToCaseUnderscoreFirst) {
    EXPECT_LT(core::compareNoCase("sv_hostname", "svx"), 0);
    EXPECT_EQ(core::compareNoCase("MapName", "mapname"), 0);
    EXPECT_LT(core::compareNoCase("_tmp", "Alpha"), 0);
    EXPECT_LT(core::compareNoCase("9lives", "_tmp"), 0);
    EXPECT_LT(core::compareNoCase("map", "mapname"), 0);
    EXPECT_TRUE(core::beginsWithNoCase("MAP e1m1", "map"));
    EXPECT_TRUE(core::beginsWithNoCase("Host:27960:Q3:pw", "host:27960:q3"));
    EXPECT_FALSE(core::beginsWithNoCase("map", "mapname"));
    EXPECT_FALSE(core::beginsWithNoCase("ma_", "ma["));
}

} // namespace
