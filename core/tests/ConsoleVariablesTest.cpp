// Reading a "cvarlist" listing into console variables.
#include "kestrun/core/ConsoleVariables.h"

#include <utility>

#include <gtest/gtest.h>

#include "kestrun/core/CaseBlindOrder.h"

namespace {

namespace core = kestrun::core;
using Rows = std::vector<std::pair<std::string, std::string>>;

Rows parsed(std::string_view listing) {
    Rows rows;
    for (const core::ConsoleVariable& variable : core::parseConsoleVariables(listing))
        rows.emplace_back(variable.name, variable.value);
    return rows;
}

struct ListingCase {
    const char* name;
    std::string listing;
    Rows rows;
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
        EXPECT_EQ(parsed(c.listing), c.rows) << c.name;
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
