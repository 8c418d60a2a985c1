// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrun/core/Administration.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>

#include "NumericAddress.h"

namespace kestrun::core {
namespace {

// A refusal that names the engine: "Quake 2 servers ...". A game not yet detected has no
// commands at all.
AdminCommand refusedBy(GameType type, std::string_view why) {
    if (adminDialect(type).statusForm == PlayerStatusForm::None)
        return {{}, "The server's game is not known yet, so Kestrun cannot compose this command."};
    return {{}, std::string(displayName(type)) + " servers " + std::string(why)};
}

AdminCommand refused(std::string reason) {
    return {{}, std::move(reason)};
}

AdminCommand composed(std::string command) {
    return {std::move(command), {}};
}

bool known(GameType type) {
    return adminDialect(type).statusForm != PlayerStatusForm::None;
}

// Why `text`, typed or read from a server, cannot go into a command, or nothing when it can.
std::optional<std::string> unsafeText(std::string_view text, GameType type) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n' || c == '\r')
            return "The text may not hold a line break: the server would run the rest as a "
                   "command of its own.";
        if (byte < 0x20 || byte == 0x7f)
            return "The text may not hold a control character.";
        if (adminDialect(type).consoleSpecials.find(c) != std::string_view::npos)
            return "The text may not hold the character '" + std::string(1, c) +
                   "': " + std::string(displayName(type)) +
                   " servers would read it as part of the command.";
    }
    return std::nullopt;
}

std::optional<int> wholeNumber(std::string_view text, int low, int high) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < low ||
        value > high)
        return std::nullopt;
    return value;
}

// One to four octets, "10.9.8" standing for every address that begins so.
bool isOctetPrefix(std::string_view text) {
    int octets = 0;
    while (!text.empty()) {
        const std::size_t dot = text.find('.');
        const std::string_view octet = text.substr(0, dot);
        if (octet.size() > 3 || !wholeNumber(octet, 0, 255) || ++octets > 4)
            return false;
        if (dot == std::string_view::npos)
            return true;
        text.remove_prefix(dot + 1);
        if (text.empty())
            return false;
    }
    return false;
}

// ioquake3's engine: an address, or an address and the bits of its network.
bool isAddressWithBits(std::string_view text) {
    const std::size_t slash = text.find('/');
    const std::string_view address = text.substr(0, slash);
    const bool v4 = ip::isV4(address);
    if (!v4 && !ip::isV6(address))
        return false;
    if (slash == std::string_view::npos)
        return true;
    const std::string_view bits = text.substr(slash + 1);
    return bits.size() <= 3 && wholeNumber(bits, 0, v4 ? 32 : 128).has_value();
}

bool isBanTarget(std::string_view target, BanDialect dialect) {
    switch (dialect) {
    case BanDialect::IoQuake3Engine:
        return isAddressWithBits(target);
    case BanDialect::AddressFilter:
    case BanDialect::TimedAddressFilter:
    case BanDialect::DarkPlaces:
        return isOctetPrefix(target);
    case BanDialect::None:
        break;
    }
    return false;
}

std::string_view banTargetForm(BanDialect dialect) {
    return dialect == BanDialect::IoQuake3Engine
               ? "an IPv4 or IPv6 address, with /bits for a range"
               : "an IPv4 address, or its first octets for a range";
}

bool isMapName(std::string_view map) {
    return !map.empty() && std::all_of(map.begin(), map.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' ||
               c == '/' || c == '+';
    });
}

std::string plural(std::int64_t count, std::string_view unit) {
    return std::to_string(count) + " " + std::string(unit) + (count == 1 ? "" : "s");
}

} // namespace

std::string_view banRangeExample(GameType type) {
    switch (adminDialect(type).bans) {
    case BanDialect::IoQuake3Engine:
        return "10.9.8.0/24";
    case BanDialect::AddressFilter:
    case BanDialect::TimedAddressFilter:
    case BanDialect::DarkPlaces:
        return "10.9.8";
    case BanDialect::None:
        break;
    }
    return {};
}

AdminAbilities adminAbilities(GameType type) {
    const AdminDialect& dialect = adminDialect(type);
    AdminAbilities abilities;
    abilities.kickWithReason = dialect.kickTakesReason;
    switch (dialect.bans) {
    case BanDialect::IoQuake3Engine:
        abilities.permanentBans = true;
        abilities.banRanges = true;
        abilities.unbanByNumber = true;
        break;
    case BanDialect::TimedAddressFilter:
        abilities.temporaryBans = true;
        [[fallthrough]];
    case BanDialect::AddressFilter:
        abilities.permanentBans = true;
        abilities.banRanges = true;
        abilities.bansKeptInMemory = true;
        break;
    case BanDialect::DarkPlaces:
        abilities.temporaryBans = true;
        abilities.banRanges = true;
        abilities.unbanByNumber = true;
        break;
    case BanDialect::None:
        break;
    }
    abilities.listsMaps = dialect.maps != MapListing::None;
    abilities.listsCommands = dialect.listsCommands;
    return abilities;
}

AdminCommand playerStatusCommand(GameType type) {
    if (!known(type))
        return refusedBy(type, "");
    return composed(std::string(adminDialect(type).statusCommand));
}

AdminCommand kickCommand(int id, std::string_view name, std::string_view reason, GameType type) {
    const AdminDialect& dialect = adminDialect(type);
    if (!known(type))
        return refusedBy(type, "");
    if (id < 0)
        return refused("The player " + std::string(name) +
                       " has no number in the server's status to kick him by.");
    std::string command = std::string(dialect.kickCommand) + std::to_string(id);
    if (reason.empty())
        return composed(std::move(command));
    if (!dialect.kickTakesReason)
        return refusedBy(type, "kick without a reason: their kick command takes none.");
    if (auto why = unsafeText(reason, type))
        return refused(*why);
    return composed(command + " " + std::string(reason));
}

std::optional<BanDuration> parseBanDuration(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "permanent")
        return BanDuration{};
    std::int64_t count = 0;
    const char* const end = lower.data() + lower.size();
    const auto [unitAt, error] = std::from_chars(lower.data(), end, count);
    if (error != std::errc{} || unitAt == lower.data() || count <= 0)
        return std::nullopt;
    const std::string_view unit(unitAt, static_cast<std::size_t>(end - unitAt));
    struct Unit {
        std::string_view letter;
        std::int64_t seconds;
    };
    constexpr Unit kUnits[] = {{"", 1},     {"s", 1},     {"m", 60},
                               {"h", 3600}, {"d", 86400}, {"w", 604800}};
    for (const Unit& known : kUnits) {
        if (known.letter != unit)
            continue;
        // Longer than the engines' own int of seconds is no duration they keep.
        if (count > std::numeric_limits<std::int32_t>::max() / known.seconds)
            return std::nullopt;
        return BanDuration{std::chrono::seconds(count * known.seconds)};
    }
    return std::nullopt;
}

std::string describeBanDuration(BanDuration duration) {
    if (!duration)
        return "permanent";
    const std::int64_t seconds = duration->count();
    struct Unit {
        std::int64_t seconds;
        std::string_view name;
    };
    constexpr Unit kUnits[] = {{604800, "week"}, {86400, "day"}, {3600, "hour"}, {60, "minute"}};
    for (const Unit& unit : kUnits) {
        if (seconds > 0 && seconds % unit.seconds == 0)
            return plural(seconds / unit.seconds, unit.name);
    }
    return plural(seconds, "second");
}

std::string banDurationRefusal(BanDuration duration, GameType type) {
    const AdminAbilities abilities = adminAbilities(type);
    if (adminDialect(type).bans == BanDialect::None)
        return refusedBy(type, "have no ban list that rcon reaches.").refusal;
    if (duration && !abilities.temporaryBans)
        return refusedBy(type, "ban until the ban is removed: they take no duration.").refusal;
    if (!duration && !abilities.permanentBans)
        return refusedBy(type, "lift every ban after its time: they take no permanent ban.")
            .refusal;
    if (duration && duration->count() <= 0)
        return "A ban lasts at least a second.";
    return {};
}

AdminCommand banCommand(std::string_view target, BanDuration duration, GameType type) {
    const AdminDialect& dialect = adminDialect(type);
    if (dialect.bans == BanDialect::None)
        return refusedBy(type, "have no ban list that rcon reaches.");
    if (!isBanTarget(target, dialect.bans))
        return refused("\"" + std::string(target) +
                       "\" is no ban target: " + std::string(displayName(type)) + " servers ban " +
                       std::string(banTargetForm(dialect.bans)) + ".");
    if (std::string why = banDurationRefusal(duration, type); !why.empty())
        return refused(std::move(why));
    const std::string prefix(dialect.banPrefix);
    const std::string address(target);
    const std::string seconds = duration ? std::to_string(duration->count()) : std::string();
    switch (dialect.bans) {
    case BanDialect::IoQuake3Engine:
        return composed(prefix + "banaddr " + address);
    case BanDialect::AddressFilter:
    case BanDialect::TimedAddressFilter:
        return composed(prefix + "addip " + address + (duration ? " ban +" + seconds : ""));
    case BanDialect::DarkPlaces:
        return composed(prefix + "ban " + address + " " + seconds);
    case BanDialect::None:
        break;
    }
    return refusedBy(type, "have no ban list that rcon reaches.");
}

AdminCommand unbanCommand(std::string_view targetOrNumber, GameType type) {
    const AdminDialect& dialect = adminDialect(type);
    const std::string prefix(dialect.banPrefix);
    const bool number = wholeNumber(targetOrNumber, 0, std::numeric_limits<int>::max()) &&
                        targetOrNumber.find('.') == std::string_view::npos;
    const std::string given(targetOrNumber);
    switch (dialect.bans) {
    case BanDialect::IoQuake3Engine:
        if (number || isAddressWithBits(targetOrNumber))
            return composed(prefix + "bandel " + given);
        break;
    case BanDialect::AddressFilter:
    case BanDialect::TimedAddressFilter:
        if (isOctetPrefix(targetOrNumber))
            return composed(prefix + "removeip " + given);
        break;
    case BanDialect::DarkPlaces:
        if (number)
            return composed(prefix + "unban " + given);
        return refusedBy(type, "remove a ban by its number in the list: read the list again and "
                               "choose the ban there.");
    case BanDialect::None:
        return refusedBy(type, "have no ban list that rcon reaches.");
    }
    return refused("\"" + given + "\" names no ban: " + std::string(displayName(type)) +
                   " servers remove " +
                   std::string(dialect.bans == BanDialect::IoQuake3Engine
                                   ? "a ban by its number or by its address"
                                   : "a ban by its address") +
                   ".");
}

AdminCommand listBansCommand(GameType type) {
    const AdminDialect& dialect = adminDialect(type);
    const std::string prefix(dialect.banPrefix);
    switch (dialect.bans) {
    case BanDialect::IoQuake3Engine:
        return composed(prefix + "listbans");
    case BanDialect::AddressFilter:
    case BanDialect::TimedAddressFilter:
        return composed(prefix + "listip");
    case BanDialect::DarkPlaces:
        return composed(prefix + "bans");
    case BanDialect::None:
        break;
    }
    return refusedBy(type, "have no ban list that rcon reaches.");
}

AdminCommand saveBansCommand(GameType type) {
    const AdminDialect& dialect = adminDialect(type);
    if (!adminAbilities(type).bansKeptInMemory)
        return refusedBy(type, "keep their bans without being told to save them.");
    return composed(std::string(dialect.banPrefix) + "writeip");
}

AdminCommand sayCommand(std::string_view text, GameType type) {
    if (!known(type))
        return refusedBy(type, "");
    if (std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; }))
        return refused("There is nothing to say.");
    if (auto why = unsafeText(text, type))
        return refused(*why);
    return composed("say " + std::string(text));
}

AdminCommand listMapsCommand(GameType type) {
    const AdminDialect& dialect = adminDialect(type);
    if (!known(type))
        return refusedBy(type, "");
    if (dialect.maps == MapListing::None)
        return refusedBy(type, "do not let ordinary rcon list their files: type the map's name.");
    return composed(std::string(dialect.listMapsCommand));
}

AdminCommand changeMapCommand(std::string_view map, bool keepPlayers, GameType type) {
    const AdminDialect& dialect = adminDialect(type);
    if (!known(type))
        return refusedBy(type, "");
    if (!isMapName(map))
        return refused("\"" + std::string(map) +
                       "\" is no map name: a map's name holds only letters, digits and the "
                       "characters _ - . / +.");
    if (!keepPlayers)
        return composed("map " + std::string(map));
    if (dialect.keepPlayersMapCommand.empty())
        return refusedBy(type, "reconnect every player when the map changes.");
    return composed(std::string(dialect.keepPlayersMapCommand) + std::string(map));
}

bool canChangeMapKeepingPlayers(GameType type) {
    return !adminDialect(type).keepPlayersMapCommand.empty();
}

AdminCommand listCommandsCommand(GameType type) {
    if (!adminDialect(type).listsCommands)
        return refusedBy(type, "print no list of their commands.");
    return composed("cmdlist");
}

} // namespace kestrun::core
