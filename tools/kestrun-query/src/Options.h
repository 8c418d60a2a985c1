// The command line of kestrun-query, parsed without touching the network or the environment.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kestrun::query {

// The numbers are libkestrun's server types; Auto means "detect it".
enum class GameType { Auto = 0, QuakeWorld = 1, Quake2 = 2, Quake3 = 3 };

enum class Command { Status, Rcon };

struct Options {
    bool help = false;                       // --help: nothing else matters
    GameType type = GameType::Auto;          // --type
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

// 27500, 27910 or 27960; 27960 for Auto.
std::uint16_t defaultPort(GameType type);

// "qw", "q2", "q3" ("auto" for Auto).
std::string_view typeName(GameType type);

// The text of --help.
std::string_view helpText();

} // namespace kestrun::query
