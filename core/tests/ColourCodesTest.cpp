// Colour codes read as each game reads them.
#include "kestrun/core/ColourCodes.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "kestrun/CQServer.h"

namespace {

namespace core = kestrun::core;
using core::ColourDialect;
using core::Rgba;

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kBlack{0, 0, 0, 255};

TEST(ColourCodes, PlainTextPerDialect) {
    struct Case {
        ColourDialect dialect;
        const char* text;
        const char* plain;
    };
    const Case cases[] = {
        {ColourDialect::Quake3, "^1Rail^7God", "RailGod"},
        {ColourDialect::Quake3, "^aA^ZB", "AB"}, // letters count in ioquake3
        {ColourDialect::Quake3, "a^^1b", "a^b"}, // ^^ is no code; ^1 after it is
        {ColourDialect::Quake3, "5^ and ^!", "5^ and ^!"},
        {ColourDialect::Quake3, "end^", "end^"},
        {ColourDialect::DarkPlaces, "^1R^9G^xF80B", "RGB"},
        {ColourDialect::DarkPlaces, "a^^b", "a^b"},
        {ColourDialect::DarkPlaces, "^a^xZZZx^x12", "^a^xZZZx^x12"}, // letters and bad hex are text
        {ColourDialect::None, "^1Red", "^1Red"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::withoutColourCodes(c.text, c.dialect), c.plain) << c.text;
}

TEST(ColourCodes, RunsCarryTheirColours) {
    using Runs = std::vector<core::ColouredRun>;
    EXPECT_EQ(core::colouredRuns("x^1Rail^7God", ColourDialect::Quake3),
              (Runs{{"x", std::nullopt}, {"Rail", kRed}, {"God", kWhite}}));
    // ioquake3 maps any letter or digit by its low three bits: '8' is black, 'i' is red.
    EXPECT_EQ(core::colouredRuns("^8a^ib", ColourDialect::Quake3),
              (Runs{{"a", kBlack}, {"b", kRed}}));
    EXPECT_EQ(core::colouredRuns("^xF80o^1^2k", ColourDialect::DarkPlaces),
              (Runs{{"o", Rgba{255, 136, 0, 255}}, {"k", Rgba{0, 255, 0, 255}}}));
    EXPECT_EQ(core::colouredRuns("^1", ColourDialect::Quake3), Runs{});
}

TEST(ColourCodes, Quake3AndDarkPlacesServersHaveTheirOwn) {
    EXPECT_EQ(core::colourDialectOf(core::GameType::Quake3), ColourDialect::Quake3);
    EXPECT_EQ(core::colourDialectOf(core::GameType::DarkPlaces), ColourDialect::DarkPlaces);
    EXPECT_EQ(core::colourDialectOf(core::GameType::QuakeWorld), ColourDialect::None);
    EXPECT_EQ(core::colourDialectOf(core::GameType::Quake2), ColourDialect::None);
}

TEST(ColourCodes, DarkPlacesIsToldByTheKeysItAddsToEveryStatus) {
    struct Case {
        int type;
        std::vector<const char*> keys; // sorted as the handle keeps them
        ColourDialect dialect;
    };
    const Case cases[] = {
        {3, {"gameversion", "modname", "sv_maxclients"}, ColourDialect::DarkPlaces},
        {3, {"gamename", "modname", "sv_hostname"}, ColourDialect::Quake3},
        {3, {}, ColourDialect::Quake3},
        {4, {}, ColourDialect::DarkPlaces},
        {2, {"gameversion", "modname"}, ColourDialect::None},
        {1, {"gameversion", "modname"}, ColourDialect::None},
    };
    for (const Case& c : cases) {
        CQServer server(c.type, "127.0.0.1", 27960, "");
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            std::strcpy(server.keys[i].key, c.keys[i]);
            std::strcpy(server.keys[i].value, "1");
        }
        server.keys[c.keys.size()].key[0] = '\0';
        EXPECT_EQ(core::colourDialectOf(server), c.dialect) << c.type << ' ' << c.keys.size();
    }
}

} // namespace
