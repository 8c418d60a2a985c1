// SPDX-License-Identifier: GPL-3.0-or-later
// Each engine's map listing, and the command list, read as names.
#include <algorithm>
#include <cctype>

#include "ReplyLines.h"
#include "kestrun/core/AdminReplies.h"
#include "kestrun/core/ColourCodes.h"

namespace kestrun::core {
namespace {

bool isNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' ||
           c == '/' || c == '+';
}

// A map's name as a change of map takes it: ".bsp" dropped, only the characters a name holds.
std::optional<std::string> mapName(std::string_view word, bool needsExtension) {
    const bool extension =
        word.size() > 4 && std::equal(word.end() - 4, word.end(), ".bsp", [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == b;
        });
    if (needsExtension && !extension)
        return std::nullopt;
    if (extension)
        word.remove_suffix(4);
    if (word.empty() || !std::all_of(word.begin(), word.end(), isNameCharacter))
        return std::nullopt;
    return std::string(word);
}

std::optional<std::string> mapOfLine(std::string_view line, MapListing listing) {
    switch (listing) {
    case MapListing::Directory: {
        // "Directory of maps bsp", a line of dashes, then "q3dm17.bsp" lines.
        const auto row = reply::words(line);
        return row.size() == 1 ? mapName(row[0], true) : std::nullopt;
    }
    case MapListing::OneALine: {
        const auto row = reply::words(line);
        return row.size() == 1 ? mapName(row[0], false) : std::nullopt;
    }
    case MapListing::DarkPlaces: {
        // "^1 39 maps found :", then "dm1 (Q1BSP   ) The Slipgate Complex".
        const std::string plain = withoutColourCodes(line, ColourDialect::DarkPlaces);
        const auto row = reply::words(plain);
        return row.size() >= 2 && row[1].starts_with('(') ? mapName(row[0], false) : std::nullopt;
    }
    case MapListing::None:
        break;
    }
    return std::nullopt;
}

bool isCommandName(std::string_view word) {
    return std::any_of(word.begin(), word.end(),
                       [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }) &&
           std::all_of(word.begin(), word.end(),
                       [](char c) { return isNameCharacter(c) || c == '!' || c == '?'; });
}

} // namespace

std::vector<std::string> parseMaps(std::string_view reply, GameType type) {
    std::vector<std::string> maps;
    const MapListing listing = adminDialect(type).maps;
    for (const std::string_view line : reply::lines(reply)) {
        if (auto map = mapOfLine(line, listing))
            maps.push_back(std::move(*map));
    }
    return maps;
}

// Quake 2, Quake 3 and mvdsv print a name a line and then "N commands"; DarkPlaces prints
// "name : description".
std::vector<std::string> parseCommandNames(std::string_view reply, GameType type) {
    std::vector<std::string> names;
    for (const std::string_view line : reply::lines(reply)) {
        const std::string plain = withoutColourCodes(line, colourDialectOf(type));
        const auto row = reply::words(plain);
        if (row.empty())
            continue;
        std::string_view name = row[0];
        const bool described = (row.size() >= 2 && row[1].starts_with(':')) ||
                               (name.size() > 1 && name.ends_with(':'));
        if (name.ends_with(':'))
            name.remove_suffix(1);
        if ((row.size() == 1 && !row[0].ends_with(':')) || described) {
            if (isCommandName(name))
                names.emplace_back(name);
        }
    }
    return names;
}

} // namespace kestrun::core
