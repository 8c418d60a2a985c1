// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of kestrun-query, parsed without touching the network or the environment.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kestrun/core/GameType.h"
#include "kestrun/core/ServerList.h"

namespace kestrun::query {

// Unknown means "detect it".
using core::GameType;

// Status, Rcon and the operator's actions on one server ("HOST[:PORT] status", "HOST bans"), or
// Status and Watch of a list of servers ("status ADDR...", "watch ADDR...", --servers), or what
// the history file holds ("history SERVER", "seen NAME").
enum class Command { Status, Rcon, Watch, Bans, Ban, Unban, Say, Maps, Map, History, Seen };

struct Options {
    bool help = false;                       // --help: nothing else matters
    GameType type = GameType::Unknown;       // --type; for a list, the type of entries without one
    bool json = false;                       // --json, --format json
    bool prometheus = false;                 // --format prometheus
    bool longForm = false;                   // --long: every server's whole listing, not a table
    bool raw = false;                        // --raw: text with the server's colour codes kept
    std::optional<std::string> passwordFile; // --password-file
    std::string host;                        // HOST of HOST[:PORT]
    std::uint16_t port = 0;                  // the PORT given, or the default of the type
    Command command = Command::Status;
    std::string rconCommand; // the words after "rcon", joined by single blanks
    // ban's ADDRESS, unban's ADDRESS-OR-NUMBER, map's NAME, say's words joined by single blanks.
    std::string argument;
    std::optional<std::string> banFor; // ban --for DURATION, as typed; none: the engine's longest

    // The forms that take a list: "status ADDR..." and "watch ADDR...", with --servers FILE.
    bool list = false;
    std::vector<core::ServerAddress> servers;  // from the command line, in order
    std::optional<std::string> serversFile;    // --servers, read before those
    std::chrono::milliseconds interval{10000}; // watch --interval
    std::optional<unsigned> rounds;            // watch --count; none: until interrupted

    // "history SERVER" (the server in `servers`) and "seen NAME" (the name in `argument`).
    std::optional<std::string> historyFile; // --history; none: core::historyFile()
    std::int64_t since = 86400;             // history --since, in seconds

    friend bool operator==(const Options&, const Options&) = default;
};

// Either parsed options or the reason the command line is bad usage (one line, no prefix).
struct ParseResult {
    std::optional<Options> options;
    std::string error;
};

// Parses the arguments after the program name. Options come before HOST[:PORT]; every word
// after "rcon" belongs to the command, even one that starts with "-". After "status" or "watch"
// and their list of servers, options may come among the servers too. "status status" and
// "watch status" still ask the one host of that name, as they always did.
ParseResult parseOptions(std::span<const std::string> arguments);

// The port of a game when none is given: its own, and Quake 3's when it is to be detected.
std::uint16_t portOf(GameType type);

// The text of --help.
std::string_view helpText();

} // namespace kestrun::query
