// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrun/core/GameType.h"

#include <algorithm>
#include <array>

namespace kestrun::core {
namespace {

constexpr std::string_view kQuakeWorldHead = "\xff\xff\xff\xffn";
constexpr std::string_view kPrintHead = "\xff\xff\xff\xffprint\n";

struct GameFacts {
    GameType type;
    int libraryCode;
    std::string_view displayName;
    std::string_view buttonLabel;
    std::string_view buttonName;
    std::string_view settingsCode;
    std::string_view commandLineName;
    std::uint16_t defaultPort;
    bool consoleVariables;
    ConsoleVariableLines consoleVariableLines;
    bool silentOnWrongPassword;
    std::array<std::string_view, 2> rconRefusals;
    bool rconKeepsQuotes;
    bool signsRcon;
    std::string_view printHead;
    std::string_view setKeyCommand;
    std::string_view playerLimitKey;
    bool namesPlayersByUserid;
    ColourDialect colours;
    bool quakeCharacterTable;
    bool namesHaveEscapes;
    PacingRule pacing;
    // The status reply's first word after its out-of-band head; a game that shares another's
    // word is told from it by DarkPlaces' own keys.
    std::string_view statusReplyWord;
    bool toldByDarkPlacesKeys;
    AdminDialect admin;
};

using Lines = ConsoleVariableLines;

// The window's button order; Unknown is the "Auto-detect" button and every answer about a game
// not yet known.
constexpr GameFacts kRows[] = {
    {GameType::QuakeWorld,
     1,
     "QuakeWorld",
     "QuakeWorld",
     "typeQuakeWorld",
     "QW",
     "qw",
     27500,
     false,
     Lines::FlagColumns,
     false,
     {"Bad rcon_password."},
     false,
     false,
     kQuakeWorldHead,
     "",
     "maxclients",
     true,
     ColourDialect::None,
     true,
     false,
     PacingRule::Free,
     "n",
     false,
     {PlayerStatusForm::QuakeWorldTwoLines, "status", "kick ", true, BanDialect::TimedAddressFilter,
      "", MapListing::None, "", "", true, ";\""}},
    {GameType::Quake2,
     2,
     "Quake 2",
     "Quake 2",
     "typeQuake2",
     "Q2",
     "q2",
     27910,
     true,
     Lines::FlagColumns,
     false,
     {"Bad rcon_password."},
     false,
     false,
     kPrintHead,
     "set ",
     "maxclients",
     false,
     ColourDialect::None,
     false,
     false,
     PacingRule::Free,
     "print",
     false,
     {PlayerStatusForm::HeadedColumns, "status", "kick ", false, BanDialect::AddressFilter, "sv ",
      MapListing::OneALine, "listmaps", "", true, ";\"$"}},
    {GameType::Quake3,
     3,
     "Quake 3: Arena",
     "Quake 3: Arena",
     "typeQuake3",
     "Q3",
     "q3",
     27960,
     true,
     Lines::FlagColumns,
     false,
     {"Bad rconpassword.", "No rconpassword set on the server."},
     true,
     false,
     kPrintHead,
     "set ",
     "sv_maxclients",
     false,
     ColourDialect::Quake3,
     false,
     true,
     PacingRule::IoQuake3Bucket,
     "statusResponse",
     false,
     {PlayerStatusForm::HeadedColumns, "status", "clientkick ", false, BanDialect::IoQuake3Engine,
      "", MapListing::Directory, "dir maps bsp", "", true, ";\""}},
    {GameType::Unknown,
     0,
     "unknown",
     "\"Auto-detect\"",
     "typeAutoDetect",
     "??",
     "auto",
     0,
     true,
     Lines::FlagColumns,
     false,
     {},
     true,
     false,
     kPrintHead,
     "set ",
     "",
     false,
     ColourDialect::None,
     false,
     false,
     PacingRule::Free,
     "",
     false,
     {PlayerStatusForm::None, "", "", false, BanDialect::None, "", MapListing::None, "", "", false,
      ";\"$"}},
    {GameType::DarkPlaces,
     4,
     "DarkPlaces",
     "DarkPlaces",
     "typeDarkPlaces",
     "DP",
     "dp",
     26000,
     true,
     Lines::DarkPlaces,
     true,
     {},
     true,
     true,
     kQuakeWorldHead,
     "set ",
     "sv_maxclients",
     false,
     ColourDialect::DarkPlaces,
     false,
     false,
     PacingRule::DarkPlacesSpacing,
     "statusResponse",
     true,
     {PlayerStatusForm::DarkPlaces, "status 1", "kick # ", true, BanDialect::DarkPlaces, "sv_cmd ",
      MapListing::DarkPlaces, "maps", "changelevel ", true, ";\"$"}},
};

constexpr std::size_t kRowCount = std::size(kRows);

constexpr auto kButtonOrder = [] {
    std::array<GameType, kRowCount> order{};
    for (std::size_t row = 0; row < kRowCount; ++row)
        order[row] = kRows[row].type;
    return order;
}();

constexpr auto kGames = [] {
    std::array<GameType, kRowCount - 1> games{};
    std::size_t at = 0;
    for (const GameFacts& row : kRows) {
        if (row.type != GameType::Unknown)
            games[at++] = row.type;
    }
    return games;
}();

const GameFacts& factsOf(GameType type) {
    const GameFacts* unknown = nullptr;
    for (const GameFacts& row : kRows) {
        if (row.type == type)
            return row;
        if (row.type == GameType::Unknown)
            unknown = &row;
    }
    return *unknown;
}

// "a, b, c or auto", the names of every game and then Unknown's.
std::string nameList(std::string_view (*name)(GameType)) {
    std::string list;
    for (GameType game : kGames) {
        if (!list.empty())
            list += ", ";
        list += name(game);
    }
    return list + " or " + std::string(commandLineName(GameType::Unknown));
}

} // namespace

std::span<const GameType> knownGameTypes() {
    return kGames;
}

std::span<const GameType> typeButtonOrder() {
    return kButtonOrder;
}

int libraryCode(GameType type) {
    return factsOf(type).libraryCode;
}

GameType gameTypeFromLibraryCode(int code) {
    for (GameType game : kGames) {
        if (libraryCode(game) == code)
            return game;
    }
    return GameType::Unknown;
}

std::string_view displayName(GameType type) {
    return factsOf(type).displayName;
}

std::string_view buttonLabel(GameType type) {
    return factsOf(type).buttonLabel;
}

std::string_view buttonName(GameType type) {
    return factsOf(type).buttonName;
}

std::string_view settingsCode(GameType type) {
    return factsOf(type).settingsCode;
}

GameType gameTypeFromSettingsCode(std::string_view code) {
    if (code.size() < 2)
        return GameType::Unknown;
    for (GameType game : kGames) {
        if (settingsCode(game)[1] == code[1])
            return game;
    }
    return GameType::Unknown;
}

std::string settingsCodeList() {
    return nameList(settingsCode);
}

std::string_view commandLineName(GameType type) {
    return factsOf(type).commandLineName;
}

std::optional<GameType> gameTypeFromCommandLineName(std::string_view name) {
    for (const GameFacts& row : kRows) {
        if (row.commandLineName == name)
            return row.type;
    }
    return std::nullopt;
}

std::string commandLineNameList() {
    return nameList(commandLineName);
}

std::uint16_t defaultPort(GameType type) {
    return factsOf(type).defaultPort;
}

std::uint16_t detectionPort() {
    return defaultPort(GameType::Quake3);
}

bool hasConsoleVariables(GameType type) {
    return factsOf(type).consoleVariables;
}

ConsoleVariableLines consoleVariableLines(GameType type) {
    return factsOf(type).consoleVariableLines;
}

bool silentOnWrongPassword(GameType type) {
    return factsOf(type).silentOnWrongPassword;
}

bool isRconRefusal(std::string_view reply, GameType type) {
    if (reply.ends_with('\n'))
        reply.remove_suffix(1);
    const auto& refusals = factsOf(type).rconRefusals;
    return !reply.empty() && std::find(refusals.begin(), refusals.end(), reply) != refusals.end();
}

bool rconKeepsQuotes(GameType type) {
    return factsOf(type).rconKeepsQuotes;
}

bool signsRcon(GameType type) {
    return factsOf(type).signsRcon;
}

std::string_view printHead(GameType type) {
    return factsOf(type).printHead;
}

std::string_view setKeyCommand(GameType type) {
    return factsOf(type).setKeyCommand;
}

std::string_view playerLimitKey(GameType type) {
    return factsOf(type).playerLimitKey;
}

bool namesPlayersByUserid(GameType type) {
    return factsOf(type).namesPlayersByUserid;
}

ColourDialect colourDialectOf(GameType type) {
    return factsOf(type).colours;
}

bool usesQuakeCharacterTable(GameType type) {
    return factsOf(type).quakeCharacterTable;
}

bool namesHaveEscapes(GameType type) {
    return factsOf(type).namesHaveEscapes;
}

const AdminDialect& adminDialect(GameType type) {
    return factsOf(type).admin;
}

PacingRule pacingRule(GameType type) {
    return factsOf(type).pacing;
}

GameType gameOfStatusReply(std::string_view reply, bool darkPlacesKeys) {
    for (GameType game : kGames) {
        const GameFacts& row = factsOf(game);
        if (!row.statusReplyWord.empty() && reply.starts_with(row.statusReplyWord) &&
            row.toldByDarkPlacesKeys == darkPlacesKeys)
            return game;
    }
    return kGames.front();
}

bool keysTellApart(GameType type) {
    return withStatusKeys(type, true) != type;
}

GameType withStatusKeys(GameType answered, bool darkPlacesKeys) {
    const std::string_view word = factsOf(answered).statusReplyWord;
    if (word.empty() || answered == GameType::Unknown)
        return answered;
    for (GameType game : kGames) {
        const GameFacts& row = factsOf(game);
        if (row.statusReplyWord == word && row.toldByDarkPlacesKeys == darkPlacesKeys)
            return game;
    }
    return answered;
}

} // namespace kestrun::core
