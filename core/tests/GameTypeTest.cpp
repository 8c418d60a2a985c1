// SPDX-License-Identifier: GPL-3.0-or-later
// Each game's facts, and reading them back from the texts that name a game.
#include "kestrun/core/GameType.h"

#include <gtest/gtest.h>

namespace {

using kestrun::core::GameType;
namespace core = kestrun::core;

TEST(GameType, EveryKnownGameRoundTripsThroughEachOfItsNames) {
    for (GameType type : core::knownGameTypes()) {
        SCOPED_TRACE(core::displayName(type));
        EXPECT_EQ(core::gameTypeFromLibraryCode(core::libraryCode(type)), type);
        EXPECT_EQ(core::gameTypeFromSettingsCode(core::settingsCode(type)), type);
        EXPECT_EQ(core::gameTypeFromCommandLineName(core::commandLineName(type)), type);
        EXPECT_NE(core::defaultPort(type), 0);
    }
}

TEST(GameType, FactsOfEachGame) {
    struct Case {
        GameType type;
        int code;
        const char* settings;
        std::uint16_t port;
        bool consoleVariables;
        bool silentOnWrongPassword;
        bool rconKeepsQuotes;
        const char* name;
    };
    const Case cases[] = {{GameType::QuakeWorld, 1, "QW", 27500, false, false, false, "qw"},
                          {GameType::Quake2, 2, "Q2", 27910, true, false, false, "q2"},
                          {GameType::Quake3, 3, "Q3", 27960, true, false, true, "q3"},
                          {GameType::DarkPlaces, 4, "DP", 26000, true, true, true, "dp"},
                          {GameType::Unknown, 0, "??", 0, true, false, true, "auto"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        EXPECT_EQ(core::libraryCode(c.type), c.code);
        EXPECT_EQ(core::settingsCode(c.type), c.settings);
        EXPECT_EQ(core::defaultPort(c.type), c.port);
        EXPECT_EQ(core::hasConsoleVariables(c.type), c.consoleVariables);
        EXPECT_EQ(core::silentOnWrongPassword(c.type), c.silentOnWrongPassword);
        EXPECT_EQ(core::rconKeepsQuotes(c.type), c.rconKeepsQuotes);
        EXPECT_EQ(core::commandLineName(c.type), c.name);
    }
    EXPECT_EQ(core::displayName(GameType::DarkPlaces), "DarkPlaces");
    EXPECT_EQ(core::knownGameTypes().size(), 4u);
}

TEST(GameType, ASettingsCodeIsToldByItsSecondCharacterWithCase) {
    struct Case {
        const char* code;
        GameType type;
    };
    const Case cases[] = {{"QW", GameType::QuakeWorld}, {"xW", GameType::QuakeWorld},
                          {"qw", GameType::Unknown},    {"Q2", GameType::Quake2},
                          {"Q3", GameType::Quake3},     {"Q", GameType::Unknown},
                          {"DP", GameType::DarkPlaces}, {"dp", GameType::Unknown},
                          {"??", GameType::Unknown},    {"", GameType::Unknown}};
    for (const Case& c : cases)
        EXPECT_EQ(core::gameTypeFromSettingsCode(c.code), c.type) << c.code;
}

TEST(GameType, ARefusalIsTheGamesOwnLineAndNothingElse) {
    struct Case {
        GameType type;
        const char* reply;
        bool refusal;
    };
    const Case cases[] = {
        {GameType::Quake3, "Bad rconpassword.\n", true},
        {GameType::Quake3, "Bad rconpassword.", true},
        {GameType::Quake3, "No rconpassword set on the server.\n", true},
        {GameType::Quake3, "Bad rcon_password.\n", false},
        {GameType::Quake2, "Bad rcon_password.\n", true},
        {GameType::Quake2, "Bad rconpassword.\n", false},
        {GameType::QuakeWorld, "Bad rcon_password.\n", true},
        // A command's output that only mentions it, or holds more, is output.
        {GameType::Quake3, "Bad rconpassword.\nBad rconpassword.\n", false},
        {GameType::Quake3, "say Bad rconpassword.\n", false},
        {GameType::Quake3, "Bad rconpassword.\n\n", false},
        {GameType::Quake3, "", false},
        // DarkPlaces refuses in silence; a game not known has no refusal of its own.
        {GameType::DarkPlaces, "Bad rcon_password.\n", false},
        {GameType::Unknown, "Bad rconpassword.\n", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::isRconRefusal(c.reply, c.type), c.refusal)
            << core::displayName(c.type) << ": " << c.reply;
}

TEST(GameType, UnknownNamesAndCodesAreRefused) {
    EXPECT_EQ(core::gameTypeFromCommandLineName("auto"), GameType::Unknown);
    EXPECT_FALSE(core::gameTypeFromCommandLineName("q4"));
    EXPECT_FALSE(core::gameTypeFromCommandLineName("QW"));
    EXPECT_FALSE(core::gameTypeFromCommandLineName("DP"));
    EXPECT_EQ(core::gameTypeFromLibraryCode(7), GameType::Unknown);
    EXPECT_EQ(core::gameTypeFromLibraryCode(-1), GameType::Unknown);
}

} // namespace
