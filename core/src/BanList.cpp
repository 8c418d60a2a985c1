// SPDX-License-Identifier: GPL-3.0-or-later
// Each engine's ban listing read as bans.
#include <algorithm>

#include "ReplyLines.h"
#include "kestrun/core/AdminReplies.h"
#include "kestrun/core/ColourCodes.h"

namespace kestrun::core {
namespace {

using reply::number;

// ioquake3's engine: "Ban #1: 10.9.8.7/32" (exceptions, "Except #2: ...", are no bans).
std::optional<Ban> engineBan(std::string_view line) {
    const auto row = reply::words(line);
    if (row.size() != 3 || row[0] != "Ban" || !row[1].starts_with('#') || !row[1].ends_with(':'))
        return std::nullopt;
    const auto ban = number<int>(row[1].substr(1, row[1].size() - 2));
    if (!ban || *ban < 0)
        return std::nullopt;
    return Ban{std::string(row[2]), std::nullopt, *ban};
}

// The filters of Quake 2 ("  1.  2.  3.  4") and mvdsv (" 10.  9.  8.  7 |  ban | 599 s"). A zero
// octet matches any, as an octet left out does: the target drops trailing ones, as it was added.
std::optional<Ban> filterBan(std::string_view line) {
    const std::size_t bar = line.find('|');
    std::string_view octets = reply::trimmed(line.substr(0, bar));
    std::string target;
    std::vector<int> values;
    while (true) {
        const std::size_t dot = octets.find('.');
        const auto value = number<int>(reply::trimmed(octets.substr(0, dot)));
        if (!value || *value < 0 || *value > 255)
            return std::nullopt;
        values.push_back(*value);
        if (dot == std::string_view::npos)
            break;
        octets.remove_prefix(dot + 1);
    }
    if (values.size() != 4)
        return std::nullopt;
    while (values.size() > 1 && values.back() == 0)
        values.pop_back();
    for (const int value : values)
        target += (target.empty() ? "" : ".") + std::to_string(value);
    Ban ban{target, std::nullopt, std::nullopt};
    if (bar == std::string_view::npos)
        return ban;
    std::string_view rest = line.substr(bar + 1);
    const std::size_t second = rest.find('|');
    if (reply::trimmed(rest.substr(0, second)) != "ban")
        return std::nullopt; // mvdsv's other filters ("safe", "mute") ban nobody
    if (second != std::string_view::npos) {
        const auto left = reply::words(rest.substr(second + 1));
        if (!left.empty())
            ban.secondsLeft = number<double>(left[0]);
    }
    return ban;
}

// DarkPlaces' game code: "#0: 10.9.8.7 is still banned for 599.149998 seconds".
std::optional<Ban> darkPlacesBan(std::string_view line) {
    const std::string plain = withoutColourCodes(line, ColourDialect::DarkPlaces);
    const auto row = reply::words(plain);
    if (row.size() < 8 || !row[0].starts_with('#') || !row[0].ends_with(':') || row[2] != "is" ||
        row[3] != "still" || row[4] != "banned" || row[5] != "for")
        return std::nullopt;
    const auto ban = number<int>(row[0].substr(1, row[0].size() - 2));
    const auto seconds = number<double>(row[6]);
    if (!ban || *ban < 0 || !seconds)
        return std::nullopt;
    return Ban{std::string(row[1]), *seconds, *ban};
}

} // namespace

std::vector<Ban> parseBans(std::string_view reply, GameType type) {
    std::optional<Ban> (*read)(std::string_view) = nullptr;
    switch (adminDialect(type).bans) {
    case BanDialect::IoQuake3Engine:
        read = engineBan;
        break;
    case BanDialect::AddressFilter:
    case BanDialect::TimedAddressFilter:
        read = filterBan;
        break;
    case BanDialect::DarkPlaces:
        read = darkPlacesBan;
        break;
    case BanDialect::None:
        return {};
    }
    std::vector<Ban> bans;
    for (const std::string_view line : reply::lines(reply)) {
        if (auto ban = read(line))
            bans.push_back(std::move(*ban));
    }
    return bans;
}

} // namespace kestrun::core
