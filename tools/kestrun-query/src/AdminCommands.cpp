// SPDX-License-Identifier: GPL-3.0-or-later
#include "AdminCommands.h"

#include <algorithm>

namespace kestrun::query {
namespace {

// A single address written as a range of one: "/32" for IPv4, "/128" for IPv6.
std::string_view withoutSingleMask(std::string_view target) {
    for (std::string_view mask : {"/32", "/128"})
        if (target.size() > mask.size() && target.ends_with(mask))
            return target.substr(0, target.size() - mask.size());
    return target;
}

} // namespace

core::AdminCommand adminCommand(const Options& options, GameType type) {
    switch (options.command) {
    case Command::Bans:
        return core::listBansCommand(type);
    case Command::Ban: {
        // Without --for: until removed, which the core refuses where every ban has a duration.
        core::BanDuration duration;
        if (options.banFor)
            duration = core::parseBanDuration(*options.banFor).value_or(core::BanDuration{});
        return core::banCommand(options.argument, duration, type);
    }
    case Command::Unban:
        return core::unbanCommand(options.argument, type);
    case Command::Say:
        return core::sayCommand(options.argument, type);
    case Command::Maps:
        return core::listMapsCommand(type);
    case Command::Map:
        return core::changeMapCommand(options.argument, false, type);
    case Command::Status:
    case Command::Rcon:
    case Command::Watch:
    case Command::History:
    case Command::Seen:
        break;
    }
    return {{}, "That is no action on a server."};
}

bool isBanNumber(std::string_view text) {
    return !text.empty() && text.size() <= 9 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool looksLikeAddress(std::string_view text) {
    return !text.empty() && text.size() <= 64 && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') ||
               c == '.' || c == ':' || c == '/' || c == '*';
    });
}

bool listsBan(std::span<const core::Ban> bans, std::string_view target) {
    return std::any_of(bans.begin(), bans.end(), [&](const core::Ban& ban) {
        return withoutSingleMask(ban.target) == withoutSingleMask(target);
    });
}

std::optional<int> unbanNumber(std::span<const core::Ban> bans, std::string_view target) {
    for (const core::Ban& ban : bans)
        if (withoutSingleMask(ban.target) == withoutSingleMask(target))
            return ban.number;
    return std::nullopt;
}

} // namespace kestrun::query
