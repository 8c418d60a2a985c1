// SPDX-License-Identifier: GPL-3.0-or-later
// Each engine's ban list, as its console adds, lists and removes bans. ioquake3's engine keeps
// address ranges with a prefix length, its game module a cvar of masks; mvdsv and Quake 2 keep
// filters of four octets where a missing octet matches any; DarkPlaces (Nexuiz) keeps numbered
// slots that a removal leaves empty.
#include "AdminCommands.h"

#include "Words.h"

#include <array>
#include <chrono>
#include <cstdlib>

namespace kestrun::testserver {

namespace {

using Clock = std::chrono::steady_clock;

bool isNumber(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Octets of "a.b.c.d"; a missing or '*' octet is -1 when `wildcards`, else the text is refused.
std::optional<std::array<int, 4>> octets(std::string_view text, bool wildcards) {
    std::array<int, 4> parts{-1, -1, -1, -1};
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos <= text.size() && !text.empty()) {
        const std::size_t dot = std::min(text.find('.', pos), text.size());
        const std::string_view part = text.substr(pos, dot - pos);
        if (count == 4) {
            return std::nullopt;
        }
        if (part == "*" && wildcards) {
            parts[count++] = -1;
        } else if (isNumber(part) && part.size() <= 3 &&
                   std::atoi(std::string(part).c_str()) < 256) {
            parts[count++] = std::atoi(std::string(part).c_str());
        } else {
            return std::nullopt;
        }
        pos = dot + 1;
    }
    if (count == 0 || (count < 4 && !wildcards)) {
        return std::nullopt;
    }
    return parts;
}

std::string octetText(int octet, const char* wildcard) {
    return octet < 0 ? wildcard : std::to_string(octet);
}

double secondsLeft(const Ban& ban) {
    return std::chrono::duration<double>(ban.expires - Clock::now()).count();
}

bool temporary(const Ban& ban) {
    return ban.expires != Clock::time_point{};
}

void dropExpired(std::vector<Ban>& bans) {
    std::erase_if(bans, [](const Ban& ban) { return temporary(ban) && secondsLeft(ban) <= 0; });
}

// The address of a player, without its port.
std::string playerHost(const Player& player, std::size_t slot) {
    const std::string address =
        player.address.empty() ? "192.0.2." + std::to_string(10 + slot % 240) : player.address;
    return address.substr(0, address.rfind(':') == std::string::npos ? address.size()
                                                                     : address.rfind(':'));
}

// ioquake3's engine: "banaddr", "bandel", "listbans", "flushbans", IPv4 ranges only.
struct Range {
    std::array<int, 4> ip{};
    int bits = 32;
};

std::optional<Range> parseRange(std::string_view text) {
    Range range;
    const std::size_t slash = text.find('/');
    if (slash != std::string_view::npos) {
        const std::string_view bits = text.substr(slash + 1);
        if (!isNumber(bits) || std::atoi(std::string(bits).c_str()) > 32) {
            return std::nullopt;
        }
        range.bits = std::atoi(std::string(bits).c_str());
    }
    const auto ip = octets(text.substr(0, slash), false);
    if (!ip) {
        return std::nullopt;
    }
    range.ip = *ip;
    return range;
}

std::string rangeText(const Range& range) {
    return printed("%i.%i.%i.%i/%i", range.ip[0], range.ip[1], range.ip[2], range.ip[3],
                   range.bits);
}

std::uint32_t masked(const Range& range, int bits) {
    const std::uint32_t ip = (static_cast<std::uint32_t>(range.ip[0]) << 24) |
                             (static_cast<std::uint32_t>(range.ip[1]) << 16) |
                             (static_cast<std::uint32_t>(range.ip[2]) << 8) |
                             static_cast<std::uint32_t>(range.ip[3]);
    return bits == 0 ? 0 : ip & (~std::uint32_t{0} << (32 - bits));
}

bool covers(const Range& wide, const Range& narrow) {
    return wide.bits <= narrow.bits && masked(wide, wide.bits) == masked(narrow, wide.bits);
}

std::string banAddress(Config& config, const std::vector<std::string>& argv) {
    if (argv.size() < 2 || argv.size() > 3) {
        return "Usage: banaddr (ip[/subnet] | clientnum [subnet])\n";
    }
    std::optional<Range> range;
    if (isNumber(argv[1])) {
        const std::size_t slot = static_cast<std::size_t>(std::atoi(argv[1].c_str()));
        if (slot >= config.players.size()) {
            return "Error: Playernum " + argv[1] + " does not exist.\n";
        }
        if (config.players[slot].bot) {
            return "Error: Can ban players connected via the internet only.\n";
        }
        range = parseRange(playerHost(config.players[slot], slot) +
                           (argv.size() == 3 ? "/" + argv[2] : ""));
    } else {
        range = parseRange(argv[1]);
    }
    if (!range) {
        return "Error: Invalid address " + argv[1] + "\n";
    }
    // A ban that an old one covers is refused; a wider one takes the place of those it covers.
    for (const Ban& ban : config.bans) {
        const auto old = parseRange(ban.address);
        if (old && covers(*old, *range)) {
            return "Error: Ban " + ban.address + " supersedes ban " + rangeText(*range) + "\n";
        }
    }
    std::erase_if(config.bans, [&](const Ban& ban) {
        const auto old = parseRange(ban.address);
        return old && covers(*range, *old);
    });
    config.bans.push_back({rangeText(*range)});
    return "Added ban: " + rangeText(*range) + "\n";
}

std::string deleteBan(Config& config, const std::vector<std::string>& argv) {
    if (argv.size() != 2) {
        return "Usage: bandel (ip[/subnet] | num)\n";
    }
    if (isNumber(argv[1])) {
        const std::size_t number = static_cast<std::size_t>(std::atoi(argv[1].c_str()));
        if (number < 1 || number > config.bans.size()) {
            return "Error: Invalid ban number given\n";
        }
        const std::string text = "Deleting ban " + config.bans[number - 1].address + "\n";
        config.bans.erase(config.bans.begin() + static_cast<std::ptrdiff_t>(number - 1));
        return text;
    }
    const auto range = parseRange(argv[1]);
    if (!range) {
        return "Error: Invalid address " + argv[1] + "\n";
    }
    std::string text;
    std::erase_if(config.bans, [&](const Ban& ban) {
        const auto old = parseRange(ban.address);
        if (!old || !covers(*range, *old)) {
            return false;
        }
        text += "Deleting ban " + ban.address + "\n";
        return true;
    });
    return text;
}

std::optional<std::string> quake3EngineBans(Config& config, const std::vector<std::string>& argv) {
    const std::string& command = argv[0];
    if (equalsNoCase(command, "banaddr")) {
        return banAddress(config, argv);
    }
    if (equalsNoCase(command, "bandel")) {
        return deleteBan(config, argv);
    }
    if (equalsNoCase(command, "listbans")) {
        std::string text;
        for (std::size_t i = 0; i < config.bans.size(); ++i) {
            text += "Ban #" + std::to_string(i + 1) + ": " + config.bans[i].address + "\n";
        }
        return text;
    }
    if (equalsNoCase(command, "flushbans")) {
        config.bans.clear();
        return "All bans and exceptions have been deleted.\n";
    }
    return std::nullopt;
}

// A mask as the game modules of Quake 3 and Quake 2 and mvdsv read it: up to four octets, a
// missing one matching any.
std::optional<std::array<int, 4>> filter(std::string_view text) {
    return octets(text, true);
}

// ioquake3's game module: its masks are the cvar g_banIPs, each followed by a blank.
Cvar& banIPs(Config& config) {
    for (Cvar& cvar : config.cvars) {
        if (equalsNoCase(cvar.name, "g_banIPs")) {
            return cvar;
        }
    }
    return config.cvars.emplace_back(Cvar{"g_banIPs", "", "     A   "});
}

std::string quake3Mask(const std::array<int, 4>& mask) {
    return octetText(mask[0], "*") + '.' + octetText(mask[1], "*") + '.' + octetText(mask[2], "*") +
           '.' + octetText(mask[3], "*");
}

std::optional<std::string> quake3GameBans(Config& config, const std::vector<std::string>& argv) {
    const std::string& command = argv[0];
    if (equalsNoCase(command, "listip")) {
        const std::string value = banIPs(config).value;
        return value.empty() ? "\"g_banIPs\" is:\"^7\", the default\n"
                             : "\"g_banIPs\" is:\"" + value + "^7\" default:\"^7\"\n";
    }
    const bool add = equalsNoCase(command, "addip");
    if (!add && !equalsNoCase(command, "removeip")) {
        return std::nullopt;
    }
    if (argv.size() < 2) {
        return add ? "Usage:  addip <ip-mask>\n" : "Usage:  sv removeip <ip-mask>\n";
    }
    const auto mask = filter(argv[1]);
    if (!mask) {
        return "Bad filter address: " + argv[1] + "\n";
    }
    std::string& value = banIPs(config).value;
    const std::string word = quake3Mask(*mask) + ' ';
    if (add) {
        value += word;
        return std::string();
    }
    for (std::size_t pos = 0; pos < value.size(); pos = value.find(' ', pos) + 1) {
        if (value.compare(pos, word.size(), word) == 0) {
            value.erase(pos, word.size());
            return "Removed.\n";
        }
    }
    return "Didn't find " + argv[1] + ".\n";
}

// mvdsv and Quake 2: four octets, the missing ones printed as 0.
std::string filterRow(const std::string& address) {
    const auto mask = filter(address).value_or(std::array<int, 4>{});
    return printed("%3i.%3i.%3i.%3i", std::max(mask[0], 0), std::max(mask[1], 0),
                   std::max(mask[2], 0), std::max(mask[3], 0));
}

std::vector<Ban>::iterator findFilter(std::vector<Ban>& bans, const std::string& address) {
    return std::find_if(bans.begin(), bans.end(), [&](const Ban& ban) {
        return filterRow(ban.address) == filterRow(address);
    });
}

std::string removeFilter(Config& config, const std::string& address) {
    const auto it = findFilter(config.bans, address);
    if (it == config.bans.end()) {
        return "Didn't find " + address + ".\n";
    }
    config.bans.erase(it);
    return "Removed.\n";
}

// "addip IP [ban] [+SECONDS]"; a filter of another kind (safe, mute, cuff) keeps its word in
// the ban's reason.
std::optional<std::string> quakeWorldBans(Config& config, const std::vector<std::string>& argv) {
    const std::string& command = argv[0];
    const std::string address = argv.size() > 1 ? argv[1] : "";
    if (equalsNoCase(command, "addip")) {
        if (!filter(address)) {
            return "Bad filter address: " + address + "\n";
        }
        Ban ban{address, {}, argv.size() > 2 && argv[2][0] != '+' ? argv[2] : "ban"};
        const std::string last = argv.back();
        if (argv.size() > 2 && last[0] == '+') {
            ban.expires = Clock::now() + std::chrono::seconds(std::atoi(last.c_str() + 1));
        }
        const auto old = findFilter(config.bans, address);
        if (old != config.bans.end()) {
            *old = ban;
        } else {
            config.bans.push_back(ban);
        }
        return std::string();
    }
    if (equalsNoCase(command, "listip")) {
        dropExpired(config.bans);
        std::string text = "Filter list:\n";
        for (const Ban& ban : config.bans) {
            text += filterRow(ban.address) + printed(" | %4s", ban.reason.c_str());
            if (temporary(ban)) {
                text += printed(" | %i s", static_cast<int>(secondsLeft(ban)));
            }
            text += '\n';
        }
        return text;
    }
    if (equalsNoCase(command, "removeip")) {
        return filter(address) ? removeFilter(config, address)
                               : "Bad filter address: " + address + "\n";
    }
    if (equalsNoCase(command, "writeip")) {
        // The real server names the full path of its game folder.
        config.writtenBans = config.bans;
        const auto gamedir = std::find_if(config.keys.begin(), config.keys.end(),
                                          [](const auto& kv) { return kv.first == "*gamedir"; });
        return "Writing " + (gamedir == config.keys.end() ? std::string("qw") : gamedir->second) +
               "/listip.cfg.\n";
    }
    return std::nullopt;
}

// Yamagi Quake 2's game module, reached through the engine's "sv" command.
std::optional<std::string> quake2Bans(Config& config, const std::vector<std::string>& argv) {
    if (!equalsNoCase(argv[0], "sv") || argv.size() < 2) {
        return std::nullopt;
    }
    const std::string& command = argv[1];
    const std::string address = argv.size() > 2 ? argv[2] : "";
    if (equalsNoCase(command, "addip")) {
        if (argv.size() < 3) {
            return "Usage:  addip <ip-mask>\n";
        }
        if (!filter(address)) {
            return "Bad filter address: " + address + "\n";
        }
        if (findFilter(config.bans, address) == config.bans.end()) {
            config.bans.push_back({address});
        }
        return std::string();
    }
    if (equalsNoCase(command, "removeip")) {
        if (argv.size() < 3) {
            return "Usage:  sv removeip <ip-mask>\n";
        }
        return filter(address) ? removeFilter(config, address)
                               : "Bad filter address: " + address + "\n";
    }
    if (equalsNoCase(command, "listip")) {
        std::string text = "Filter list:\n";
        for (const Ban& ban : config.bans) {
            text += filterRow(ban.address) + '\n';
        }
        return text;
    }
    if (equalsNoCase(command, "writeip")) {
        config.writtenBans = config.bans;
        return "Writing baseq2/listip.cfg.\n";
    }
    return "Unknown server command \"" + command + "\"\n";
}

// Nexuiz's "sv_cmd ban IP [SECONDS] [REASON]", "sv_cmd bans", "sv_cmd unban N": silent but for
// the list; a ban without a time lasts g_ban_default_bantime, 5400 seconds.
std::optional<std::string> darkPlacesBans(Config& config, const std::vector<std::string>& argv) {
    if (!equalsNoCase(argv[0], "sv_cmd") || argv.size() < 2) {
        return std::nullopt;
    }
    const std::string invalid =
        "Invalid command. For a list of supported commands, try sv_cmd help.\n";
    const std::string& command = argv[1];
    for (Ban& ban : config.bans) {
        if (!ban.address.empty() && temporary(ban) && secondsLeft(ban) <= 0) {
            ban = Ban{};
        }
    }
    if (equalsNoCase(command, "bans")) {
        std::string text;
        for (std::size_t i = 0; i < config.bans.size(); ++i) {
            const Ban& ban = config.bans[i];
            if (!ban.address.empty()) {
                text += printed("#%zu: %s is still banned for %f seconds\n", i, ban.address.c_str(),
                                secondsLeft(ban));
            }
        }
        return text;
    }
    if (equalsNoCase(command, "ban")) {
        if (argv.size() < 3) {
            return invalid;
        }
        const int seconds = argv.size() > 3 ? std::atoi(argv[3].c_str()) : 5400;
        Ban ban{argv[2], Clock::now() + std::chrono::seconds(seconds), joinedWords(argv, 4)};
        const auto free = std::find_if(config.bans.begin(), config.bans.end(),
                                       [](const Ban& b) { return b.address.empty(); });
        if (free != config.bans.end()) {
            *free = ban;
        } else {
            config.bans.push_back(ban);
        }
        return std::string();
    }
    if (equalsNoCase(command, "unban")) {
        if (argv.size() < 3) {
            return invalid;
        }
        const std::size_t number = static_cast<std::size_t>(std::atoi(argv[2].c_str()));
        if (number < config.bans.size()) {
            config.bans[number] = Ban{};
        }
        return std::string();
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> banCommand(Config& config, const std::vector<std::string>& argv) {
    switch (config.game) {
    case Game::Quake3:
        if (auto text = quake3EngineBans(config, argv)) {
            return text;
        }
        return quake3GameBans(config, argv);
    case Game::QuakeWorld:
        return quakeWorldBans(config, argv);
    case Game::Quake2:
        return quake2Bans(config, argv);
    case Game::DarkPlaces:
        break;
    }
    return darkPlacesBans(config, argv);
}

} // namespace kestrun::testserver
