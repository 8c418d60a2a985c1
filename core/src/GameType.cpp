// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrun/core/GameType.h"

#include <array>

namespace kestrun::core {
namespace {

struct GameFacts {
    GameType type;
    std::string_view displayName;
    std::string_view settingsCode;
    std::string_view commandLineName;
    std::uint16_t defaultPort;
    bool consoleVariables;
    bool silentOnWrongPassword;
    bool rconKeepsQuotes;
};

constexpr std::array<GameFacts, 4> kGames = {{
    {GameType::QuakeWorld, "QuakeWorld", "QW", "qw", 27500, false, false, false},
    {GameType::Quake2, "Quake 2", "Q2", "q2", 27910, true, false, false},
    {GameType::Quake3, "Quake 3: Arena", "Q3", "q3", 27960, true, false, true},
    {GameType::DarkPlaces, "DarkPlaces", "DP", "dp", 26000, true, true, true},
}};

constexpr std::array<GameType, 4> kTypes = {GameType::QuakeWorld, GameType::Quake2,
                                            GameType::Quake3, GameType::DarkPlaces};

constexpr GameFacts kUnknown = {GameType::Unknown, "unknown", "??", "auto", 0, true, false, true};

const GameFacts& factsOf(GameType type) {
    for (const GameFacts& game : kGames) {
        if (game.type == type)
            return game;
    }
    return kUnknown;
}

} // namespace

std::span<const GameType> knownGameTypes() {
    return kTypes;
}

int libraryCode(GameType type) {
    return static_cast<int>(type);
}

GameType gameTypeFromLibraryCode(int code) {
    for (const GameFacts& game : kGames) {
        if (libraryCode(game.type) == code)
            return game.type;
    }
    return GameType::Unknown;
}

std::string_view displayName(GameType type) {
    return factsOf(type).displayName;
}

std::string_view settingsCode(GameType type) {
    return factsOf(type).settingsCode;
}

GameType gameTypeFromSettingsCode(std::string_view code) {
    if (code.size() < 2)
        return GameType::Unknown;
    for (const GameFacts& game : kGames) {
        if (game.settingsCode[1] == code[1])
            return game.type;
    }
    return GameType::Unknown;
}

std::string_view commandLineName(GameType type) {
    return factsOf(type).commandLineName;
}

std::optional<GameType> gameTypeFromCommandLineName(std::string_view name) {
    for (const GameFacts& game : kGames) {
        if (game.commandLineName == name)
            return game.type;
    }
    if (name == kUnknown.commandLineName)
        return GameType::Unknown;
    return std::nullopt;
}

std::uint16_t defaultPort(GameType type) {
    return factsOf(type).defaultPort;
}

bool hasConsoleVariables(GameType type) {
    return factsOf(type).consoleVariables;
}

bool silentOnWrongPassword(GameType type) {
    return factsOf(type).silentOnWrongPassword;
}

bool isRconRefusal(std::string_view reply, GameType type) {
    if (reply.ends_with('\n'))
        reply.remove_suffix(1);
    switch (type) {
    case GameType::Quake3:
        return reply == "Bad rconpassword." || reply == "No rconpassword set on the server.";
    case GameType::QuakeWorld:
    case GameType::Quake2:
        return reply == "Bad rcon_password.";
    case GameType::DarkPlaces:
    case GameType::Unknown:
        break;
    }
    return false;
}

bool rconKeepsQuotes(GameType type) {
    return factsOf(type).rconKeepsQuotes;
}

} // namespace kestrun::core
