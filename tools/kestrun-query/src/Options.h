// The command line of kestrun-query, parsed without touching the network or the environment.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "kestrun/core/GameType.h"

namespace kestrun::query {

// Unknown means "detect it".
using core::GameType;

enum class Command { Status, Rcon };

struct Options {
    bool help = false;                       // --help: nothing else matters
    GameType type = GameType::Unknown;       // --type
    bool json = false;                       // --json
    std::optional<std::string> passwordFile; // --password-file
    std::string host;                        // HOST of HOST[:PORT]
    std::uint16_t port = 0;                  // the PORT given, or the default of the type
    Command command = Command::Status;
    std::string rconCommand; // the words after "rcon", joined by single blanks

    friend bool operator==(const Options&, const Options&) = default;
};

// Either parsed options or the reason the command line is bad usage (one line, no prefix).
struct ParseResult {
    std::optional<Options> options;
    std::string error;
};

// Parses the arguments after the program name. Options come before HOST[:PORT]; every word
// after "rcon" belongs to the command, even one that starts with "-".
ParseResult parseOptions(std::span<const std::string> arguments);

// The port of a game when none is given: its own, and Quake 3's when it is to be detected.
std::uint16_t portOf(GameType type);

// The text of --help.
std::string_view helpText();

} // namespace kestrun::query
