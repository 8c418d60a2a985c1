// SPDX-License-Identifier: GPL-3.0-or-later
// The kinds of game server Kestrun knows, and everything that is said about each of them in one
// table (GameType.cpp): its names, its codes, its default port, how it answers, how its texts are
// coloured, how it is paced. Everything else asks here instead of naming a game; a new game is a
// new row. libkestrun's int codes appear only where a CQServer is talked to.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kestrun::core {

enum class GameType { Unknown = 0, QuakeWorld = 1, Quake2 = 2, Quake3 = 3, DarkPlaces = 4 };

// How a game writes colours into names and texts (ColourCodes.h).
enum class ColourDialect { None, Quake3, DarkPlaces };

// The lines of a game's "cvarlist": flag columns before the name (Quake 2, Quake 3), or
// DarkPlaces' "name "value"" lines.
enum class ConsoleVariableLines { FlagColumns, DarkPlaces };

// How often a game lets the same address ask (RequestPacing.h): freely, through ioquake3's
// leaky bucket per address, or with DarkPlaces' spacing after a status reply and an rcon exchange.
enum class PacingRule { Free, IoQuake3Bucket, DarkPlacesSpacing };

// How a game's rcon status lists its players (AdminReplies.h): columns after a heading that names
// them (ioquake3 in both its forms, Quake 2), mvdsv's two lines a player, DarkPlaces' "status 1".
enum class PlayerStatusForm { None, HeadedColumns, QuakeWorldTwoLines, DarkPlaces };
// How a game bans: ioquake3's engine list (address/bits, numbered), the address filters of Quake 2
// and, timed, of mvdsv (octets left out match any), DarkPlaces' timed list of its game code.
enum class BanDialect { None, IoQuake3Engine, AddressFilter, TimedAddressFilter, DarkPlaces };
// How a game's rcon lists its maps: "dir maps bsp" lines, one name a line, DarkPlaces' "maps".
enum class MapListing { None, Directory, OneALine, DarkPlaces };

// The operator's commands as a game spells them (Administration.h composes them).
struct AdminDialect {
    PlayerStatusForm statusForm;
    std::string_view statusCommand;
    std::string_view kickCommand; // before the player's id
    bool kickTakesReason;
    BanDialect bans;
    std::string_view banPrefix; // before each ban command: Quake 2's "sv "
    MapListing maps;
    std::string_view listMapsCommand;
    std::string_view keepPlayersMapCommand; // empty where every map change reconnects players
    bool listsCommands;
    // Characters of a typed text that the server's console would read as its own: a command's end,
    // a quote, a variable's value.
    std::string_view consoleSpecials;
};
const AdminDialect& adminDialect(GameType type);

// Every known game, in the order the window's type buttons show them.
std::span<const GameType> knownGameTypes();
// The window's type buttons in their order: every game, and Unknown ("Auto-detect") in its place.
std::span<const GameType> typeButtonOrder();

// CQServer's type code, and back (Unknown for a code no game has).
int libraryCode(GameType type);
GameType gameTypeFromLibraryCode(int code);

// "QuakeWorld", "Quake 2", "Quake 3: Arena", "DarkPlaces"; "unknown" for Unknown.
std::string_view displayName(GameType type);
// The label of the game's type button: its display name, "\"Auto-detect\"" for Unknown.
std::string_view buttonLabel(GameType type);
// The object name of the game's type button ("typeQuakeWorld", ..., "typeAutoDetect").
std::string_view buttonName(GameType type);

// The type field of a remembered server: "QW", "Q2", "Q3", "DP", and "??" for Unknown.
std::string_view settingsCode(GameType type);
// A type field is told by its second character alone ('W', '2', '3', 'P'), compared with case; a
// field of one character, or any other second character, means Unknown.
GameType gameTypeFromSettingsCode(std::string_view code);
// "QW, Q2, Q3, DP or auto", as an error lists what a type field takes.
std::string settingsCodeList();

// "qw", "q2", "q3", "dp" as kestrun-query spells them; "auto" for Unknown.
std::string_view commandLineName(GameType type);
std::optional<GameType> gameTypeFromCommandLineName(std::string_view name);
// "qw, q2, q3, dp or auto".
std::string commandLineNameList();

// 27500, 27910, 27960, 26000; 0 for Unknown.
std::uint16_t defaultPort(GameType type);
// The port a server of a game still to be detected is asked at: Quake 3's, the commonest.
std::uint16_t detectionPort();

// QuakeWorld servers have no "cvarlist" to list.
bool hasConsoleVariables(GameType type);
ConsoleVariableLines consoleVariableLines(GameType type);

// DarkPlaces servers drop an rcon request with a wrong password without a word, so that no reply
// is the only sign of it; the others answer with a refusal.
bool silentOnWrongPassword(GameType type);

// Whether `reply`, an rcon reply without its head, is the server's refusal of the password and
// nothing else: Quake 3's "Bad rconpassword." (ioquake3's "No rconpassword set on the server."
// when it has none), Quake 2's and QuakeWorld's "Bad rcon_password.", each a line of its own. A
// DarkPlaces server refuses in silence, so nothing is its refusal.
bool isRconRefusal(std::string_view reply, GameType type);

// Quake 2 and QuakeWorld servers split an rcon command into words and join them again with single
// blanks and without quotes before running it, so a quoted argument with blanks in it arrives as
// several words: `set hostname "My Server"` runs as `set hostname My Server`. The others run the
// command as it came.
bool rconKeepsQuotes(GameType type);
// DarkPlaces signs its rcon requests (srcon HMAC-MD4 with a challenge); the others send the
// password in the clear.
bool signsRcon(GameType type);
// The head of an rcon (and print) reply: "\xff\xff\xff\xffn" for QuakeWorld and DarkPlaces,
// "\xff\xff\xff\xffprint\n" for the others and Unknown.
std::string_view printHead(GameType type);

// The console command that sets an info key: "set " before it, or for QuakeWorld the bare key.
std::string_view setKeyCommand(GameType type);
// The info key holding the player limit ("maxclients", "sv_maxclients"); empty for Unknown.
std::string_view playerLimitKey(GameType type);
// QuakeWorld names a player by his user id (names can repeat): kick takes it, the lists show it.
// The others know a player by his name as sent.
bool namesPlayersByUserid(GameType type);

// How the game colours its texts, and whether its bytes are QuakeWorld's character table (gold
// digits, brackets, high-bit letters) to be read through core::quakeWorldText.
ColourDialect colourDialectOf(GameType type);
bool usesQuakeCharacterTable(GameType type);
// Quake 3 player names may hold escape pairs (ESC and one byte) to be dropped.
bool namesHaveEscapes(GameType type);

PacingRule pacingRule(GameType type);

// The game whose status reply (after its out-of-band head) begins with `word`: "print" is Quake 2,
// "statusResponse" Quake 3 or, with DarkPlaces' own keys ("gameversion", "qcstatus"), DarkPlaces;
// any other reply to the shared request is QuakeWorld's.
GameType gameOfStatusReply(std::string_view reply, bool darkPlacesKeys);
// Whether a status reply of `type` may be another game's, told only by its keys, and that game
// (`answered` itself when the keys are not DarkPlaces').
bool keysTellApart(GameType type);
GameType withStatusKeys(GameType answered, bool darkPlacesKeys);

} // namespace kestrun::core
