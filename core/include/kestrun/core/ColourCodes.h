// SPDX-License-Identifier: GPL-3.0-or-later
// Colour codes in names and texts, as the games draw them: "^1Rail^7God" is "RailGod" in red and
// white. Quake 3 (ioquake3's rule): '^' and a letter or digit, mapped to eight colours by the
// digit's low three bits. DarkPlaces: '^' and a digit of ten colours, "^xRGB" with three hex
// digits, and "^^" for a caret. QuakeWorld and Quake 2 have none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kestrun/core/GameType.h"

class CQServer;

namespace kestrun::core {

struct Rgba {
    std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// A stretch of text in one colour; no colour means the reader's own text colour (before the
// first code).
struct ColouredRun {
    std::string text;
    std::optional<Rgba> colour;
    friend bool operator==(const ColouredRun&, const ColouredRun&) = default;
};

// The codes of the server the handle last heard from, by its type and its last status reply:
// DarkPlaces' (Nexuiz, Xonotic) for a handle set to speak DarkPlaces, and for a server queried as
// Quake 3 whose reply is a DarkPlaces server's (isDarkPlacesStatus).
ColourDialect colourDialectOf(CQServer& server);

// `text` as runs of one colour each, the codes taken out; empty runs are left out.
std::vector<ColouredRun> colouredRuns(std::string_view text, ColourDialect dialect);

// `text` without its colour codes, as the game shows it: for sorting, matching and reading.
std::string withoutColourCodes(std::string_view text, ColourDialect dialect);

} // namespace kestrun::core
