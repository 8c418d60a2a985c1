// SPDX-License-Identifier: GPL-3.0-or-later
// Player names made displayable for each game.
#include "kestrun/core/PlayerNames.h"

#include <string>

#include <gtest/gtest.h>

namespace {

namespace core = kestrun::core;
using core::GameType;

std::string cleaned(std::string name, GameType type) {
    return core::cleanPlayerName(name.data(), type);
}

TEST(PlayerNames, EachGameCleansItsOwnWay) {
    struct Case {
        GameType type;
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {GameType::QuakeWorld, "\xc1\xe2\x92\x93", "Ab01"},
        {GameType::QuakeWorld, "a\xa7z", "a\xffz"},
        {GameType::QuakeWorld, "\x80\x81\x82\x83\x10\x11", "[=]+[]"},
        {GameType::Quake3,
         "A\x1b"
         "1B",
         "AB"},
        {GameType::Quake3,
         "\x1b"
         "1\x1b"
         "2C",
         "\x1b"
         "2C"},
        {GameType::Quake3, "\x1b\x1bx", "x"},
        {GameType::Quake3, "AB\x1b", "AB"},
        {GameType::Quake3,
         "A\x1b"
         "B",
         "A"},
        {GameType::Quake3, "^1Red", "^1Red"},
        {GameType::Quake2, "\x1b\xc1^1", "\x1b\xc1^1"},
        {GameType::Unknown, "\x1b\xc1", "\x1b\xc1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cleaned(c.name, c.type), c.shown) << static_cast<int>(c.type) << ' ' << c.name;
}

TEST(PlayerNames, TheQuakeWorldTableNeverShortensAndIsStableOnASecondPass) {
    for (int byte = 1; byte < 256; ++byte) {
        unsigned char once = core::QW_CHAR_TABLE[byte];
        EXPECT_NE(once, 0) << byte;
        EXPECT_EQ(core::QW_CHAR_TABLE[once], once) << byte;
    }
}

TEST(PlayerNames, QuakeWorldConsoleTextGoesThroughTheTableButKeepsItsLines) {
    EXPECT_EQ(core::quakeWorldText("\x10"
                                   "ktx\x11 \xe2\xec\xef\xef\xe4\n\x92\x93\n"),
              "[ktx] blood\n01\n");
    EXPECT_EQ(core::quakeWorldText("a\tb\r\n"), "a b\r\n"); // the line ends keep their meaning
}

} // namespace
