#include "kestrun/core/ServerList.h"

#include <cctype>

#include "kestrun/core/HostPort.h"

namespace kestrun::core {
namespace {

std::optional<GameType> typeNamed(std::string_view text) {
    if (text == settingsCode(GameType::Unknown)) // "??", a remembered server of unknown game
        return GameType::Unknown;
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return gameTypeFromCommandLineName(lower);
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

} // namespace

ServerAddressResult parseServerAddress(std::string_view text, GameType defaultType) {
    ServerAddressResult result;
    // The type is the third field: behind the second colon, or behind the one after "]:PORT".
    std::string_view hostPort = text;
    std::optional<std::string_view> typeField;
    const std::size_t close = text.starts_with('[') ? text.find(']') : std::string_view::npos;
    const std::size_t fieldsFrom = close == std::string_view::npos ? 0 : close;
    const std::size_t firstColon = text.find(':', fieldsFrom);
    const std::size_t secondColon =
        firstColon == std::string_view::npos ? firstColon : text.find(':', firstColon + 1);
    // A bare IPv6 address ("::1", "fe80::1%eth0") is all hex digits, colons and dots; a type
    // field never is.
    // ("a:1:" is a host, a port and an empty type: no IPv6 address ends in one colon.)
    const bool bareIpv6 =
        close == std::string_view::npos && (!text.ends_with(':') || text.ends_with("::")) &&
        text.substr(0, text.find('%')).find_first_not_of("0123456789abcdefABCDEF:.") ==
            std::string_view::npos;
    const bool unclosed = text.starts_with('[') && close == std::string_view::npos;
    if (secondColon != std::string_view::npos && !bareIpv6 && !unclosed) {
        hostPort = text.substr(0, secondColon);
        typeField = text.substr(secondColon + 1);
    }

    GameType type = defaultType;
    if (typeField) {
        std::optional<GameType> named = typeNamed(*typeField);
        if (!named) {
            result.error =
                "unknown game type \"" + std::string(*typeField) + "\" (QW, Q2, Q3, DP or auto)";
            return result;
        }
        type = *named;
    }
    const std::uint16_t port =
        type == GameType::Unknown ? defaultPort(GameType::Quake3) : defaultPort(type);
    HostPortResult parsed = parseHostPort(hostPort, port);
    if (!parsed.value) {
        result.error = parsed.error;
        return result;
    }
    result.ok = true;
    result.server = {std::move(parsed.value->host), parsed.value->port, type};
    return result;
}

ServerListResult parseServerList(std::string_view text, GameType defaultType) {
    ServerListResult result;
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++number;
        line = trimmed(line.substr(0, line.find('#')));
        if (line.empty())
            continue;
        ServerAddressResult parsed = parseServerAddress(line, defaultType);
        if (parsed.ok)
            result.servers.push_back(std::move(parsed.server));
        else
            result.errors.push_back("line " + std::to_string(number) + ": " + parsed.error);
    }
    return result;
}

std::string serverAddressText(const ServerAddress& server) {
    std::string text = bracketedHost(server.address) + ":" + std::to_string(server.port);
    if (server.type != GameType::Unknown) {
        text += ':';
        text += settingsCode(server.type);
    }
    return text;
}

} // namespace kestrun::core
