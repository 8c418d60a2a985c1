// SPDX-License-Identifier: GPL-3.0-or-later
#include "AdminOutput.h"
#include "AdminCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrun::query {
namespace {

using core::Ban;

TEST(AdminOutput, BansPrintWhatTheServerToldAndNothingElse) {
    struct Case {
        const char* name;
        BanListing listing;
        std::string text;
        std::string json;
    };
    const std::vector<Case> cases = {
        {"none",
         {"127.0.0.1:27960", GameType::Quake3, {}, false, {}},
         "Bans on 127.0.0.1:27960: none\n",
         "{\"server\": \"127.0.0.1:27960\", \"bans\": [], \"kept_in_memory\": false}\n"},
        {"numbered, with time left",
         {"[::1]:26000",
          GameType::DarkPlaces,
          {Ban{"10.9.8.7", 599.149998, 0}, Ban{"1.2.3", 3.5, 1}},
          false,
          {}},
         "Bans on [::1]:26000: 2\n  #0  10.9.8.7  599 s left\n  #1  1.2.3  3 s left\n",
         "{\"server\": \"[::1]:26000\", \"bans\": [{\"target\": \"10.9.8.7\", \"seconds_left\": "
         "599.149998, \"number\": 0}, {\"target\": \"1.2.3\", \"seconds_left\": 3.5, \"number\": "
         "1}], \"kept_in_memory\": false}\n"},
        {"kept in memory, a target with a control byte",
         {"h:27500",
          GameType::QuakeWorld,
          {Ban{"10.9.*.*", std::nullopt, std::nullopt}, Ban{"x\x1b[2J", 60.0, std::nullopt}},
          true,
          "writeip"},
         "Bans on h:27500: 2\n  10.9.*.*\n  x?[2J  60 s left\nThe server keeps this list in "
         "memory only: it is lost when the server stops, unless saved with \"writeip\".\n",
         "{\"server\": \"h:27500\", \"bans\": [{\"target\": \"10.9.*.*\"}, {\"target\": "
         "\"x\\u001b[2J\", \"seconds_left\": 60}], \"kept_in_memory\": true}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(renderBansText(c.listing), c.text);
        EXPECT_EQ(renderBansJson(c.listing), c.json);
    }
}

TEST(AdminOutput, MapsAndActionsAsOneJsonLine) {
    EXPECT_EQ(renderMapsJson("h:1", {"q3dm17", "\xe9t\xe9"}),
              "{\"server\": \"h:1\", \"maps\": [\"q3dm17\", \"\xc3\xa9t\xc3\xa9\"]}\n");
    EXPECT_EQ(renderMapsJson("h:1", {}), "{\"server\": \"h:1\", \"maps\": []}\n");
    EXPECT_EQ(renderMapsText({"q3dm17", "^1red"}, GameType::Quake3, false), "q3dm17\nred\n");
    EXPECT_EQ(renderMapsText({"^1red"}, GameType::Quake3, true), "^1red\n");

    EXPECT_EQ(renderActionJson({"h:1", "say hi", "", std::nullopt}),
              "{\"server\": \"h:1\", \"command\": \"say hi\", \"reply\": \"\"}\n");
    EXPECT_EQ(renderActionJson({"h:1", "addip 10.9.8.7", "x\n", true}),
              "{\"server\": \"h:1\", \"command\": \"addip 10.9.8.7\", \"reply\": \"x\\n\", "
              "\"listed\": true}\n");
    EXPECT_EQ(renderActionJson({"h:1", "removeip 10.9.8.7", "Removed.\n", false}),
              "{\"server\": \"h:1\", \"command\": \"removeip 10.9.8.7\", \"reply\": "
              "\"Removed.\\n\", \"listed\": false}\n");
}

TEST(AdminCommands, ABanIsFoundUnderTheAddressGivenOrAsItsOneAddressRange) {
    const std::vector<Ban> bans = {Ban{"10.9.8.7/32", std::nullopt, 1}, Ban{"1.2.3", 5.0, 4},
                                   Ban{"::1/128", std::nullopt, 2},
                                   Ban{"10.9.8.70", std::nullopt, 3}};
    struct Case {
        const char* target;
        bool listed;
        std::optional<int> number;
    };
    const std::vector<Case> cases = {
        {"10.9.8.7", true, 1},
        {"10.9.8.7/32", true, 1},
        {"1.2.3", true, 4},
        {"::1", true, 2},
        {"10.9.8.70", true, 3},
        {"10.9.8", false, std::nullopt},
        {"1.2.3.0", false, std::nullopt},
        {"10.9.8.7/24", false, std::nullopt},
        {"", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(listsBan(bans, c.target), c.listed);
        EXPECT_EQ(unbanNumber(bans, c.target), c.number);
    }
    EXPECT_FALSE(listsBan({}, "10.9.8.7"));
}

TEST(AdminCommands, OnlyDigitsAreABansNumber) {
    for (const char* number : {"0", "12", "999999999"})
        EXPECT_TRUE(isBanNumber(number)) << number;
    for (const char* other : {"", "1.2.3.4", "-1", "1a", " 1", "1234567890", "::1"})
        EXPECT_FALSE(isBanNumber(other)) << other;
}

TEST(AdminCommands, OnlyAnAddressIsLookedUpForItsNumber) {
    for (const char* address : {"10.9.8.7", "10.9", "::1", "fe80::1/64", "10.9.*.*", "10.9.8.7/32"})
        EXPECT_TRUE(looksLikeAddress(address)) << address;
    for (const char* other : {"", "10.9.8.7;quit", "10.9.8.7 ", "host.example", "\"1.2.3.4\""})
        EXPECT_FALSE(looksLikeAddress(other)) << other;
}

} // namespace
} // namespace kestrun::query
