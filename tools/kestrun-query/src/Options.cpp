// SPDX-License-Identifier: GPL-3.0-or-later
#include "Options.h"

#include "Terminal.h"
#include "kestrun/core/Administration.h"
#include "kestrun/core/HostPort.h"
#include "kestrun/core/ServerList.h"

namespace kestrun::query {
namespace {

ParseResult failure(std::string message) {
    return ParseResult{std::nullopt, std::move(message)};
}

// An option that takes a value: "--name VALUE" or "--name=VALUE". Returns whether `argument`
// is this option; on a missing value sets `missing`.
bool valueOption(std::string_view name, std::span<const std::string> arguments, std::size_t& index,
                 std::optional<std::string>& value, bool& missing) {
    std::string_view argument = arguments[index];
    if (argument == name) {
        if (index + 1 >= arguments.size()) {
            missing = true;
            return true;
        }
        value = arguments[++index];
        return true;
    }
    if (argument.size() > name.size() && argument.substr(0, name.size()) == name &&
        argument[name.size()] == '=') {
        value = std::string(argument.substr(name.size() + 1));
        return true;
    }
    return false;
}

// Decimal digits only, 1 to `max`.
std::optional<unsigned> positiveCount(std::string_view text, unsigned max) {
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    unsigned long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > max)
        return std::nullopt;
    return static_cast<unsigned>(value);
}

// Seconds as "S" or "S.FFF", at least 0.1 and at most a day, to the millisecond.
std::optional<std::chrono::milliseconds> seconds(std::string_view text) {
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    if (whole.empty() || whole.size() > 5 || fraction.size() > 3 ||
        (point != std::string_view::npos && fraction.empty()))
        return std::nullopt;
    long long milliseconds = 0;
    for (char c : whole) {
        if (c < '0' || c > '9')
            return std::nullopt;
        milliseconds = milliseconds * 10 + (c - '0');
    }
    milliseconds *= 1000;
    long long scale = 100;
    for (char c : fraction) {
        if (c < '0' || c > '9')
            return std::nullopt;
        milliseconds += (c - '0') * scale;
        scale /= 10;
    }
    if (milliseconds < 100 || milliseconds > 86400 * 1000)
        return std::nullopt;
    return std::chrono::milliseconds(milliseconds);
}

// A span of time as "30m", "24h" or "7d" (or "90s"), at most ten years, in seconds.
std::optional<std::int64_t> duration(std::string_view text) {
    if (text.size() < 2 || text.size() > 7)
        return std::nullopt;
    std::int64_t unit = 0;
    switch (text.back()) {
    case 's':
        unit = 1;
        break;
    case 'm':
        unit = 60;
        break;
    case 'h':
        unit = 3600;
        break;
    case 'd':
        unit = 86400;
        break;
    default:
        return std::nullopt;
    }
    std::optional<unsigned> count = positiveCount(text.substr(0, text.size() - 1), 999999);
    if (!count || *count * unit > 3650 * std::int64_t{86400})
        return std::nullopt;
    return *count * unit;
}

enum class OptionResult { Taken, Help, Failed };

// Whether "status" or "watch" at `index` begins a list of servers rather than naming the one host
// of the old form, "HOST status" or "HOST rcon ...".
bool beginsList(std::span<const std::string> arguments, std::size_t index) {
    std::string_view word = arguments[index];
    if (word != "status" && word != "watch")
        return false;
    if (index + 1 >= arguments.size())
        return true;
    std::string_view next = arguments[index + 1];
    return !(next == "rcon" || (next == "status" && index + 2 == arguments.size()));
}

constexpr std::string_view kOneServerCommands = "status, rcon, bans, ban, unban, say, maps or map";

// Whether "history" or "seen" at `index` is that command rather than the one host of that name
// ("history status").
bool beginsHistory(std::span<const std::string> arguments, std::size_t index) {
    std::string_view word = arguments[index];
    if (word != "history" && word != "seen")
        return false;
    if (index + 1 >= arguments.size())
        return true;
    std::string_view next = arguments[index + 1];
    for (std::string_view command :
         {"status", "rcon", "bans", "ban", "unban", "say", "maps", "map"})
        if (next == command)
            return false;
    return true;
}

// Words joined by single blanks, as the console reads them.
std::string joined(std::span<const std::string> words) {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0)
            text += ' ';
        text += words[i];
    }
    return text;
}

constexpr char kForProblem[] =
    "option --for takes a duration such as 600 (seconds), 10m, 1h, 1d, 2w or permanent";

// --for DURATION, checked here so that a duration no engine reads is bad usage.
bool forOption(std::span<const std::string> arguments, std::size_t& index, Options& options,
               std::string& error) {
    std::optional<std::string> value;
    bool missing = false;
    if (!valueOption("--for", arguments, index, value, missing))
        return false;
    if (missing || !core::parseBanDuration(*value))
        error = kForProblem;
    else
        options.banFor = *value;
    return true;
}

// "ADDRESS [--for DURATION]", the option before or after the address; the problem, or empty.
std::string banArguments(std::span<const std::string> words, Options& options) {
    std::vector<std::string_view> addresses;
    for (std::size_t index = 0; index < words.size(); ++index) {
        std::string error;
        if (forOption(words, index, options, error)) {
            if (!error.empty())
                return error;
        } else {
            addresses.push_back(words[index]);
        }
    }
    if (addresses.size() != 1 || addresses.front().empty())
        return "ban takes one ADDRESS (and --for DURATION)";
    options.argument = std::string(addresses.front());
    return {};
}

} // namespace

ParseResult parseOptions(std::span<const std::string> arguments) {
    Options options;
    std::string error;
    bool intervalGiven = false;
    bool sinceGiven = false;
    // One option at `index` (which it moves past a separate value).
    auto option = [&](std::size_t& index) {
        std::string_view argument = arguments[index];
        if (argument == "--help" || argument == "-h")
            return OptionResult::Help;
        if (argument == "--json") {
            options.json = true;
            options.prometheus = false;
            return OptionResult::Taken;
        }
        if (argument == "--long" || argument == "--raw") {
            (argument == "--long" ? options.longForm : options.raw) = true;
            return OptionResult::Taken;
        }
        if (forOption(arguments, index, options, error))
            return error.empty() ? OptionResult::Taken : OptionResult::Failed;
        std::optional<std::string> value;
        bool missing = false;
        if (valueOption("--type", arguments, index, value, missing)) {
            if (missing) {
                error = "option --type needs a value (" + core::commandLineNameList() + ")";
                return OptionResult::Failed;
            }
            std::optional<GameType> type = core::gameTypeFromCommandLineName(*value);
            if (!type) {
                error = "unknown game type '" + terminalSafe(*value) + "' (use " +
                        core::commandLineNameList() + ")";
                return OptionResult::Failed;
            }
            options.type = *type;
            return OptionResult::Taken;
        }
        if (valueOption("--password-file", arguments, index, value, missing)) {
            if (missing || value->empty()) {
                error = "option --password-file needs a file name";
                return OptionResult::Failed;
            }
            options.passwordFile = *value;
            return OptionResult::Taken;
        }
        if (valueOption("--format", arguments, index, value, missing)) {
            if (missing || (*value != "text" && *value != "json" && *value != "prometheus")) {
                error = "option --format takes text, json or prometheus";
                return OptionResult::Failed;
            }
            options.json = *value == "json";
            options.prometheus = *value == "prometheus";
            return OptionResult::Taken;
        }
        if (valueOption("--servers", arguments, index, value, missing)) {
            if (missing || value->empty()) {
                error = "option --servers needs a file name";
                return OptionResult::Failed;
            }
            options.serversFile = *value;
            return OptionResult::Taken;
        }
        if (valueOption("--interval", arguments, index, value, missing)) {
            std::optional<std::chrono::milliseconds> interval =
                missing ? std::nullopt : seconds(*value);
            if (!interval) {
                error = "option --interval takes seconds from 0.1 to 86400 (such as 10 or 2.5)";
                return OptionResult::Failed;
            }
            options.interval = *interval;
            intervalGiven = true;
            return OptionResult::Taken;
        }
        if (valueOption("--count", arguments, index, value, missing)) {
            std::optional<unsigned> rounds =
                missing ? std::nullopt : positiveCount(*value, 1000000000);
            if (!rounds) {
                error = "option --count takes a number of rounds from 1";
                return OptionResult::Failed;
            }
            options.rounds = *rounds;
            return OptionResult::Taken;
        }
        if (valueOption("--since", arguments, index, value, missing)) {
            std::optional<std::int64_t> since = missing ? std::nullopt : duration(*value);
            if (!since) {
                error = "option --since takes a time such as 30m, 24h or 7d";
                return OptionResult::Failed;
            }
            options.since = *since;
            sinceGiven = true;
            return OptionResult::Taken;
        }
        if (valueOption("--history", arguments, index, value, missing)) {
            if (missing || value->empty()) {
                error = "option --history needs a file name";
                return OptionResult::Failed;
            }
            options.historyFile = *value;
            return OptionResult::Taken;
        }
        // Only the name: what follows '=' might be a secret typed where it does not belong.
        std::string_view name = argument.substr(0, argument.find('='));
        error = "unknown option '" + terminalSafe(name) + "'";
        return OptionResult::Failed;
    };
    auto help = [] {
        Options help;
        help.help = true;
        return ParseResult{help, {}};
    };

    bool optionsEnded = false;
    std::size_t index = 0;
    for (; index < arguments.size(); ++index) {
        std::string_view argument = arguments[index];
        if (argument == "--") {
            ++index;
            optionsEnded = true;
            break;
        }
        if (argument.size() < 2 || argument[0] != '-')
            break;
        switch (option(index)) {
        case OptionResult::Help:
            return help();
        case OptionResult::Failed:
            return failure(error);
        case OptionResult::Taken:
            break;
        }
    }

    // The words after the command at `index`, with its options wherever they stand; a result
    // when an option ends the parse (--help, or one that is bad).
    auto wordsAfterCommand =
        [&](std::vector<std::string_view>& words) -> std::optional<ParseResult> {
        for (++index; index < arguments.size(); ++index) {
            std::string_view argument = arguments[index];
            if (!optionsEnded && argument == "--") {
                optionsEnded = true;
                continue;
            }
            if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
                words.push_back(argument);
                continue;
            }
            switch (option(index)) {
            case OptionResult::Help:
                return help();
            case OptionResult::Failed:
                return failure(error);
            case OptionResult::Taken:
                break;
            }
        }
        return std::nullopt;
    };

    if (index >= arguments.size())
        return failure("missing HOST[:PORT] and command");
    if (beginsHistory(arguments, index)) {
        const bool history = arguments[index] == "history";
        options.command = history ? Command::History : Command::Seen;
        std::vector<std::string_view> words;
        if (std::optional<ParseResult> ended = wordsAfterCommand(words))
            return *ended;
        if (words.size() != 1 || words.front().empty())
            return failure(history ? "history takes one SERVER (ADDR[:PORT[:TYPE]])"
                                   : "seen takes one NAME (or part of one)");
        if (options.serversFile || intervalGiven || options.rounds || options.prometheus ||
            options.banFor || options.passwordFile || options.longForm)
            return failure(std::string(history ? "history" : "seen") +
                           " takes --since (history only), --history, --json and --raw");
        if (!history && sinceGiven)
            return failure("--since goes with history");
        if (!history) {
            options.argument = std::string(words.front());
            return ParseResult{options, {}};
        }
        core::ServerAddressResult server = core::parseServerAddress(words.front(), options.type);
        if (!server.ok)
            return failure(server.error + " in '" + terminalSafe(words.front()) + "'");
        options.servers.push_back(std::move(server.server));
        return ParseResult{options, {}};
    }
    if (sinceGiven || options.historyFile)
        return failure("--since and --history go with history and seen");
    if (beginsList(arguments, index)) {
        options.list = true;
        options.command = arguments[index] == "watch" ? Command::Watch : Command::Status;
        std::vector<std::string_view> words;
        if (std::optional<ParseResult> ended = wordsAfterCommand(words))
            return *ended;
        // After all options: --type gives the type of every entry without one.
        for (std::string_view word : words) {
            core::ServerAddressResult server = core::parseServerAddress(word, options.type);
            if (!server.ok)
                return failure(server.error + " in '" +
                               terminalSafe(core::withPasswordMasked(word)) + "'");
            options.servers.push_back(std::move(server.server));
        }
        const std::string_view command = options.command == Command::Watch ? "watch" : "status";
        if (options.servers.empty() && !options.serversFile)
            return failure(std::string(command) + " needs servers: ADDR[:PORT[:TYPE]]... or "
                                                  "--servers FILE");
        if (options.command == Command::Status && (intervalGiven || options.rounds))
            return failure("--interval and --count go with watch");
        if (options.banFor)
            return failure("--for goes with ban");
        if (options.command == Command::Watch && options.prometheus)
            return failure("watch prints text or JSON lines; --format prometheus goes with status");
        return ParseResult{options, {}};
    }

    if (options.serversFile || intervalGiven || options.rounds || options.prometheus)
        return failure("--servers, --format prometheus, --interval and --count go with "
                       "\"status ADDR...\" or \"watch ADDR...\"");
    std::string_view address = arguments[index++];
    core::HostPortResult where = core::parseHostPort(address, portOf(options.type));
    if (!where.value)
        return failure(where.error + " in '" + terminalSafe(core::withPasswordMasked(address)) +
                       "'");
    options.host = where.value->host;
    options.port = where.value->port;

    if (index >= arguments.size())
        return failure("missing command (" + std::string(kOneServerCommands) + ")");
    std::string_view command = arguments[index++];
    const std::span<const std::string> rest = arguments.subspan(index);
    if (command == "status") {
        if (!rest.empty())
            return failure("status takes no arguments, got '" + terminalSafe(rest.front()) + "'");
        options.command = Command::Status;
    } else if (command == "rcon" || command == "say") {
        const bool rcon = command == "rcon";
        if (rest.empty())
            return failure(rcon ? "rcon needs a command to send" : "say needs the text to say");
        options.command = rcon ? Command::Rcon : Command::Say;
        (rcon ? options.rconCommand : options.argument) = joined(rest);
    } else if (command == "bans" || command == "maps") {
        if (!rest.empty())
            return failure(std::string(command) + " takes no arguments, got '" +
                           terminalSafe(rest.front()) + "'");
        options.command = command == "bans" ? Command::Bans : Command::Maps;
    } else if (command == "ban") {
        options.command = Command::Ban;
        if (std::string problem = banArguments(rest, options); !problem.empty())
            return failure(problem);
    } else if (command == "unban" || command == "map") {
        const std::string_view what = command == "unban" ? "ADDRESS-OR-NUMBER" : "NAME";
        if (rest.size() != 1 || rest.front().empty())
            return failure(std::string(command) + " takes one " + std::string(what));
        options.command = command == "unban" ? Command::Unban : Command::Map;
        options.argument = rest.front();
    } else {
        return failure("unknown command '" + terminalSafe(command) + "' (use " +
                       std::string(kOneServerCommands) + ")");
    }
    if (options.banFor && options.command != Command::Ban)
        return failure("--for goes with ban");
    return ParseResult{options, {}};
}

std::uint16_t portOf(GameType type) {
    return type == GameType::Unknown ? core::detectionPort() : core::defaultPort(type);
}

} // namespace kestrun::query
