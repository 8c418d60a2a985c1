// SPDX-License-Identifier: GPL-3.0-or-later
// Colour codes read as each game reads them.
#include "kestrun/core/ColourCodes.h"

#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "kestrun/CQServer.h"
#include "kestrun/testserver/TestServer.h"

namespace {

namespace core = kestrun::core;
namespace ts = kestrun::testserver;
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

// A DarkPlaces server queried as Quake 3 still gets its own codes, told by its status reply;
// without a reply the handle's type alone decides.
TEST(ColourCodes, DarkPlacesIsToldByItsStatusReply) {
    struct Case {
        int type;
        std::optional<ts::Game> answering; // the server that replied, if any
        ColourDialect dialect;
    };
    const Case cases[] = {
        {3, ts::Game::DarkPlaces, ColourDialect::DarkPlaces},
        {3, ts::Game::Quake3, ColourDialect::Quake3},
        {4, ts::Game::DarkPlaces, ColourDialect::DarkPlaces},
        {3, std::nullopt, ColourDialect::Quake3},
        {4, std::nullopt, ColourDialect::DarkPlaces},
        {2, std::nullopt, ColourDialect::None},
        {1, std::nullopt, ColourDialect::None},
    };
    for (const Case& c : cases) {
        CQServer server(c.type, "127.0.0.1", 27960, "");
        std::optional<ts::TestServer> answering;
        if (c.answering) {
            answering.emplace(ts::demoConfig(*c.answering));
            server.set_udp_port(answering->port());
            ASSERT_NE(server.get_status(), nullptr);
        }
        EXPECT_EQ(core::colourDialectOf(server), c.dialect)
            << c.type << ' ' << (c.answering ? "answered" : "no reply");
    }
}

} // namespace
