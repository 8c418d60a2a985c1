// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrun/core/ServerList.h"

#include <cctype>

#include "kestrun/core/HostPort.h"

namespace kestrun::core {
namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The fields of "HOST[:PORT[:TYPE[:PASSWORD]]]": the type is behind the second colon, or behind
// the one after "]:PORT".
struct Fields {
    std::string_view hostPort;
    std::optional<std::string_view> type;
    std::optional<std::size_t> password; // where the fourth field begins
};

Fields fieldsOf(std::string_view text) {
    Fields fields{text, std::nullopt, std::nullopt};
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
    if (secondColon == std::string_view::npos || bareIpv6 || unclosed)
        return fields;
    fields.hostPort = text.substr(0, secondColon);
    const std::size_t thirdColon = text.find(':', secondColon + 1);
    fields.type = text.substr(secondColon + 1, thirdColon - (secondColon + 1));
    if (thirdColon != std::string_view::npos)
        fields.password = thirdColon + 1;
    return fields;
}

// Where a line's comment begins: the first "#" outside a quoted value.
std::size_t commentStart(std::string_view line) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (quoted && line[i] == '\\')
            ++i;
        else if (line[i] == '"')
            quoted = !quoted;
        else if (!quoted && line[i] == '#')
            return i;
    }
    return std::string_view::npos;
}

// The labels after a line's address (`text` begins at the first of them); an error or nothing.
std::string readLabels(std::string_view text, ServerLabels& labels) {
    bool named = false;
    bool grouped = false;
    while (!text.empty()) {
        const std::size_t equals = text.find('=');
        const std::string_view key = text.substr(0, equals);
        std::string* value = nullptr;
        bool* seen = nullptr;
        if (key == "name") {
            value = &labels.name;
            seen = &named;
        } else if (key == "group") {
            value = &labels.group;
            seen = &grouped;
        } else {
            return "after the address only name=\"...\" and group=\"...\" may follow";
        }
        if (*seen)
            return std::string(key) + " given twice";
        *seen = true;
        text.remove_prefix(equals + 1);
        if (!text.starts_with('"'))
            return std::string(key) + "'s value goes in double quotes";
        std::size_t i = 1;
        for (; i < text.size() && text[i] != '"'; ++i) {
            if (text[i] == '\\' && i + 1 < text.size())
                ++i;
            *value += text[i];
        }
        if (i == text.size())
            return std::string(key) + "'s value has no closing quote";
        text.remove_prefix(i + 1);
        if (!text.empty() && text[0] != ' ' && text[0] != '\t')
            return "a blank goes between " + std::string(key) + "'s value and what follows";
        text = trimmed(text);
    }
    return {};
}

// A line's address and, when what follows its first blank begins like a label, the labels.
struct Line {
    std::string_view address;
    std::string_view labels;
};

Line splitLine(std::string_view line) {
    const std::size_t blank = line.find_first_of(" \t");
    if (blank == std::string_view::npos)
        return {line, {}};
    const std::string_view rest = trimmed(line.substr(blank));
    // Anything else stays the address's, refused as it always was.
    if (!rest.starts_with("name=") && !rest.starts_with("group="))
        return {line, {}};
    return {line.substr(0, blank), rest};
}

} // namespace

std::optional<GameType> typeNamed(std::string_view text) {
    if (text == settingsCode(GameType::Unknown)) // "??", a remembered server of unknown game
        return GameType::Unknown;
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return gameTypeFromCommandLineName(lower);
}

ServerAddressResult parseServerAddress(std::string_view text, GameType defaultType) {
    ServerAddressResult result;
    const Fields fields = fieldsOf(text);
    if (fields.password) {
        // Never repeated: the message goes to a terminal, a log, a status line.
        result.error = "a password has no place in a server list";
        return result;
    }
    const std::string_view hostPort = fields.hostPort;
    const std::optional<std::string_view> typeField = fields.type;

    GameType type = defaultType;
    if (typeField) {
        std::optional<GameType> named = typeNamed(*typeField);
        if (!named) {
            result.error = "unknown game type \"" + std::string(*typeField) + "\" (" +
                           settingsCodeList() + ")";
            return result;
        }
        type = *named;
    }
    const std::uint16_t port = type == GameType::Unknown ? detectionPort() : defaultPort(type);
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
    // Editors on Windows begin a UTF-8 file with a byte-order mark.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++number;
        line = trimmed(line.substr(0, commentStart(line)));
        if (line.empty())
            continue;
        const Line parts = splitLine(line);
        ServerLabels labels;
        std::string error = readLabels(parts.labels, labels);
        ServerAddressResult parsed = parseServerAddress(parts.address, defaultType);
        if (!parsed.ok)
            error = parsed.error;
        if (error.empty()) {
            result.servers.push_back(std::move(parsed.server));
            result.labels.push_back(std::move(labels));
        } else {
            result.errors.push_back("line " + std::to_string(number) + ": " + error);
        }
    }
    return result;
}

std::string withPasswordMasked(std::string_view text) {
    const std::optional<std::size_t> password = fieldsOf(text).password;
    if (!password)
        return std::string(text);
    return std::string(text.substr(0, *password)) + "****";
}

} // namespace kestrun::core
