// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrun/core/ColourCodes.h"

#include <array>

#include "kestrun/CQServer.h"
#include "kestrun/core/Detection.h"

namespace kestrun::core {
namespace {

constexpr char kTag = '^';

// ioquake3's eight, which DarkPlaces extends by a half-transparent white and a grey.
constexpr std::array<Rgba, 10> kPalette = {{{0, 0, 0, 255},
                                            {255, 0, 0, 255},
                                            {0, 255, 0, 255},
                                            {255, 255, 0, 255},
                                            {0, 0, 255, 255},
                                            {0, 255, 255, 255},
                                            {255, 0, 255, 255},
                                            {255, 255, 255, 255},
                                            {255, 255, 255, 128},
                                            {128, 128, 128, 255}}};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isAlphanumeric(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int hexValue(char c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// What a caret at `at` starts: a colour code of `length` bytes, or an escaped caret.
struct Code {
    std::size_t length = 0; // 0: not a code; the caret is an ordinary character
    std::optional<Rgba> colour;
    bool literalCaret = false;
};

Code codeAt(std::string_view text, std::size_t at, ColourDialect dialect) {
    Code code;
    if (text[at] != kTag || at + 1 >= text.size())
        return code;
    char next = text[at + 1];
    if (dialect == ColourDialect::Quake3) {
        if (isAlphanumeric(next)) {
            code.length = 2;
            code.colour = kPalette[static_cast<unsigned>(next - '0') & 7u];
        }
    } else if (dialect == ColourDialect::DarkPlaces) {
        if (isDigit(next)) {
            code.length = 2;
            code.colour = kPalette[static_cast<std::size_t>(next - '0')];
        } else if (next == kTag) {
            code.length = 2;
            code.literalCaret = true;
        } else if (next == 'x' && at + 4 < text.size()) {
            int red = hexValue(text[at + 2]);
            int green = hexValue(text[at + 3]);
            int blue = hexValue(text[at + 4]);
            if (red >= 0 && green >= 0 && blue >= 0) {
                code.length = 5;
                code.colour =
                    Rgba{static_cast<std::uint8_t>(red * 17), static_cast<std::uint8_t>(green * 17),
                         static_cast<std::uint8_t>(blue * 17), 255};
            }
        }
    }
    return code;
}

} // namespace

ColourDialect colourDialectOf(CQServer& server) {
    GameType type = gameTypeFromLibraryCode(server.get_type());
    if (keysTellApart(type))
        type = withStatusKeys(type, isDarkPlacesStatus(server));
    return colourDialectOf(type);
}

std::vector<ColouredRun> colouredRuns(std::string_view text, ColourDialect dialect) {
    std::vector<ColouredRun> runs(1);
    for (std::size_t at = 0; at < text.size();) {
        Code code = dialect == ColourDialect::None ? Code{} : codeAt(text, at, dialect);
        if (code.length == 0 || code.literalCaret) {
            runs.back().text += text[at];
            at += code.length == 0 ? 1 : code.length;
            continue;
        }
        if (!runs.back().text.empty())
            runs.emplace_back();
        runs.back().colour = code.colour;
        at += code.length;
    }
    if (runs.back().text.empty())
        runs.pop_back();
    return runs;
}

std::string withoutColourCodes(std::string_view text, ColourDialect dialect) {
    std::string plain;
    for (const ColouredRun& run : colouredRuns(text, dialect))
        plain += run.text;
    return plain;
}

} // namespace kestrun::core
