// SPDX-License-Identifier: GPL-3.0-or-later
// The kinds of game server Kestrun knows, and everything that is said about each of them in one
// place: its names, its code in the settings file, its default port. libkestrun's int codes
// appear only where a CQServer is talked to.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kestrun::core {

enum class GameType { Unknown = 0, QuakeWorld = 1, Quake2 = 2, Quake3 = 3, DarkPlaces = 4 };

// Every known game, in the order the window's type buttons show them.
std::span<const GameType> knownGameTypes();

// CQServer's type code, and back (Unknown for a code no game has).
int libraryCode(GameType type);
GameType gameTypeFromLibraryCode(int code);

// "QuakeWorld", "Quake 2", "Quake 3: Arena", "DarkPlaces"; "unknown" for Unknown.
std::string_view displayName(GameType type);

// The type field of a remembered server: "QW", "Q2", "Q3", "DP", and "??" for Unknown.
std::string_view settingsCode(GameType type);
// A type field is told by its second character alone ('W', '2', '3', 'P'), compared with case; a
// field of one character, or any other second character, means Unknown.
GameType gameTypeFromSettingsCode(std::string_view code);

// "qw", "q2", "q3", "dp" as kestrun-query spells them; "auto" for Unknown.
std::string_view commandLineName(GameType type);
std::optional<GameType> gameTypeFromCommandLineName(std::string_view name);

// 27500, 27910, 27960, 26000; 0 for Unknown.
std::uint16_t defaultPort(GameType type);

// QuakeWorld servers have no "cvarlist" to list.
bool hasConsoleVariables(GameType type);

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

} // namespace kestrun::core
