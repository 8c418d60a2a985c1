#include "Options.h"

#include "Terminal.h"
#include "kestrun/core/HostPort.h"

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

} // namespace

ParseResult parseOptions(std::span<const std::string> arguments) {
    Options options;
    std::size_t index = 0;
    for (; index < arguments.size(); ++index) {
        std::string_view argument = arguments[index];
        if (argument == "--") {
            ++index;
            break;
        }
        if (argument.size() < 2 || argument[0] != '-')
            break;
        if (argument == "--help" || argument == "-h") {
            Options help;
            help.help = true;
            return ParseResult{help, {}};
        }
        if (argument == "--json") {
            options.json = true;
            continue;
        }
        std::optional<std::string> value;
        bool missing = false;
        if (valueOption("--type", arguments, index, value, missing)) {
            if (missing)
                return failure("option --type needs a value (qw, q2, q3, dp or auto)");
            std::optional<GameType> type = core::gameTypeFromCommandLineName(*value);
            if (!type)
                return failure("unknown game type '" + terminalSafe(*value) +
                               "' (use qw, q2, q3, dp or auto)");
            options.type = *type;
            continue;
        }
        if (valueOption("--password-file", arguments, index, value, missing)) {
            if (missing || value->empty())
                return failure("option --password-file needs a file name");
            options.passwordFile = *value;
            continue;
        }
        // Only the name: what follows '=' might be a secret typed where it does not belong.
        std::string_view name = argument.substr(0, argument.find('='));
        return failure("unknown option '" + terminalSafe(name) + "'");
    }

    if (index >= arguments.size())
        return failure("missing HOST[:PORT] and command");
    std::string_view address = arguments[index++];
    core::HostPortResult where = core::parseHostPort(address, portOf(options.type));
    if (!where.value)
        return failure(where.error + " in '" + terminalSafe(address) + "'");
    options.host = where.value->host;
    options.port = where.value->port;

    if (index >= arguments.size())
        return failure("missing command (status or rcon)");
    std::string_view command = arguments[index++];
    if (command == "status") {
        if (index < arguments.size())
            return failure("status takes no arguments, got '" + terminalSafe(arguments[index]) +
                           "'");
        options.command = Command::Status;
    } else if (command == "rcon") {
        if (index >= arguments.size())
            return failure("rcon needs a command to send");
        options.command = Command::Rcon;
        for (std::size_t first = index; index < arguments.size(); ++index) {
            if (index > first)
                options.rconCommand += ' ';
            options.rconCommand += arguments[index];
        }
    } else {
        return failure("unknown command '" + terminalSafe(command) + "' (use status or rcon)");
    }
    return ParseResult{options, {}};
}

std::uint16_t portOf(GameType type) {
    return core::defaultPort(type == GameType::Unknown ? GameType::Quake3 : type);
}

} // namespace kestrun::query
