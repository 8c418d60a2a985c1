// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialects.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kestrun::testserver {

namespace {

std::string format(const char* fmt, auto... args) {
    char buffer[256];
    const int n = std::snprintf(buffer, sizeof buffer, fmt, args...);
    return std::string(buffer, n < 0 ? 0 : std::min<std::size_t>(n, sizeof buffer - 1));
}

std::string padded(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string keyValue(const Config& config, std::string_view key) {
    for (const auto& [k, v] : config.keys) {
        if (k == key) {
            return v;
        }
    }
    return {};
}

// A variable as the server holds it: an info key of that name, else a console variable, else the
// game's default.
std::string variable(const Config& config, std::string_view name, std::string fallback = {}) {
    for (const auto& [k, v] : config.keys) {
        if (k == name) {
            return v;
        }
    }
    for (const Cvar& cvar : config.cvars) {
        if (cvar.name == name) {
            return cvar.value;
        }
    }
    return fallback;
}

// As the engine reads a variable's integer value: atoi.
int integer(const Config& config, std::string_view name, const char* fallback = "0") {
    return std::atoi(variable(config, name, fallback).c_str());
}

// ioquake3 1.36's answer to "getinfo": it sets each key in front of those set before, and leaves
// out an empty value, so the challenge it sets first ends the string.
std::string quake3InfoReply(const Config& config, std::string_view challenge) {
    std::size_t humans = 0;
    for (const Player& player : config.players) {
        humans += player.bot ? 0 : 1;
    }
    const std::vector<std::pair<std::string, std::string>> set = {
        {"challenge", std::string(challenge)},
        {"gamename", variable(config, "com_gamename", "Quake3Arena")},
        {"protocol", variable(config, "com_protocol", variable(config, "protocol", "68"))},
        {"hostname", variable(config, "sv_hostname")},
        {"mapname", variable(config, "mapname")},
        {"clients", std::to_string(config.players.size())},
        {"g_humanplayers", std::to_string(humans)},
        {"sv_maxclients", std::to_string(integer(config, "sv_maxclients", "8") -
                                         integer(config, "sv_privateClients"))},
        {"gametype", std::to_string(integer(config, "g_gametype"))},
        {"pure", std::to_string(integer(config, "sv_pure", "1"))},
        {"g_needpass", std::to_string(integer(config, "g_needpass"))},
        {"voip", variable(config, "sv_voipProtocol")},
        {"minPing", integer(config, "sv_minPing") ? variable(config, "sv_minPing") : ""},
        {"maxPing", integer(config, "sv_maxPing") ? variable(config, "sv_maxPing") : ""},
        {"game", variable(config, "fs_game")},
    };
    std::string info;
    for (const auto& [key, value] : set) {
        if (!value.empty()) {
            info.insert(0, '\\' + key + '\\' + value);
        }
    }
    return std::string(outOfBand) + "infoResponse\n" + info;
}

// The player's address, or a made-up one from the documentation range, one per slot.
std::string clientAddress(const Player& player, std::size_t slot) {
    if (!player.address.empty()) {
        return player.address;
    }
    return format("192.0.2.%zu:%u", 10 + slot % 240, 27005u + static_cast<unsigned>(slot));
}

// ioquake3 shows a bot's address as "bot".
std::string quake3Address(const Player& player, std::size_t slot) {
    return player.bot ? "bot" : clientAddress(player, slot);
}

std::size_t flagColumns(const Config& config) {
    if (config.game != Game::Quake3) {
        return 4;
    }
    switch (config.cvarListing) {
    case CvarListing::Quake2:
        return 4;
    case CvarListing::Quake3_132:
        return 7;
    case CvarListing::IoQuake3:
        break;
    }
    return 9;
}

std::size_t printableLength(const std::string& name) {
    std::size_t length = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '^' && i + 1 < name.size() && name[i + 1] != '^') {
            ++i;
        } else {
            ++length;
        }
    }
    return length;
}

// ioquake3 before 2014 pads the name to 16 bytes, counting the colour codes too, after resetting
// the colour with ^7.
std::string quake3StatusBefore2014(const Config& config) {
    std::string text = "map: " + keyValue(config, "mapname") + "\n";
    text += "num score ping name            lastmsg address               qport rate\n";
    text += "--- ----- ---- --------------- ------- --------------------- ----- -----\n";
    for (std::size_t i = 0; i < config.players.size(); ++i) {
        const Player& p = config.players[i];
        text += format("%3zu %5i %4i ", i, p.score, p.ping < 9999 ? p.ping : 9999);
        text += p.name + "^7" + std::string(p.name.size() < 16 ? 16 - p.name.size() : 0, ' ');
        text += format("%7i ", 50);
        text += padded(quake3Address(p, i), 22);
        text += format("%5i %5i\n", 1000 + static_cast<int>(i), p.bot ? 16384 : 25000);
    }
    return text + "\n";
}

// Since 2014 (OpenArena 0.8.8 too) the name is padded by its printable length, with at least one
// blank, and the address, after ^7, to 39 bytes.
std::string quake3Status(const Config& config) {
    if (config.quake3Status == Quake3Status::Before2014) {
        return quake3StatusBefore2014(config);
    }
    std::string text = "map: " + keyValue(config, "mapname") + "\n";
    text += "cl score ping name            address                                 rate \n";
    text += "-- ----- ---- --------------- --------------------------------------- -----\n";
    for (std::size_t i = 0; i < config.players.size(); ++i) {
        const Player& p = config.players[i];
        text += format("%2zu %5i %4i ", i, p.score, p.ping < 9999 ? p.ping : 9999);
        const std::size_t length = printableLength(p.name);
        text += p.name + std::string(length < 16 ? 16 - length : 1, ' ');
        const std::string address = quake3Address(p, i);
        text += "^7" + address + std::string(address.size() < 39 ? 39 - address.size() : 1, ' ');
        text += format(" %5i\n", p.bot ? 16384 : 25000);
    }
    return text + "\n";
}

// Yamagi Quake 2 pads like Quake 3 before 2014, without the colour reset.
std::string quake2Status(const Config& config) {
    std::string text = "map              : " + keyValue(config, "mapname") + "\n";
    text += "num score ping name            lastmsg address               qport \n";
    text += "--- ----- ---- --------------- ------- --------------------- ------\n";
    for (std::size_t i = 0; i < config.players.size(); ++i) {
        const Player& p = config.players[i];
        text += format("%3zu %5i %4i ", i, p.score, p.ping < 9999 ? p.ping : 9999);
        text += padded(p.name, 16);
        text += format("%7i ", 50);
        text += padded(clientAddress(p, i), 22);
        text += format("%5i\n", 1000 + static_cast<int>(i));
    }
    return text + "\n";
}

// mvdsv writes the user id in gold digits (0x12 for '0') and sets the high bit of anything else.
std::string goldText(const std::string& text) {
    std::string gold;
    for (const char c : text) {
        gold +=
            c >= '0' && c <= '9' ? static_cast<char>(c - '0' + 0x12) : static_cast<char>(c | 0x80);
    }
    return gold;
}

// mvdsv's layout when its output goes back over rcon (narrow, for 40-column consoles): a line of
// name, ping, frags and id, then the address without its port. Unlike the game, long names are
// not cut to 18 bytes, so that every name shows in full.
std::string quakeWorldStatus(const Config& config) {
    std::string text = "net address                 : 127.0.0.1:27500\n"
                       "cpu utilization (overall)   :   1%\n"
                       "cpu utilization (recording) :   0%\n"
                       "avg response time           : 0 ms\n"
                       "packets/frame               :  0.00 (0)\n"
                       "name               ping frags   id\n"
                       "  address\n"
                       "  real ip\n"
                       "------------------ ---- ----- ------\n";
    for (std::size_t i = 0; i < config.players.size(); ++i) {
        const Player& p = config.players[i];
        text += padded(p.name, 18) + format(" %4i %5i ", p.ping, p.score);
        const std::string id = goldText(std::to_string(p.userid));
        text += std::string(id.size() < 6 ? 6 - id.size() : 0, ' ') + id + " \n";
        std::string address = clientAddress(p, i);
        address.resize(std::min(address.size(), address.rfind(':')));
        text += padded(address, 36) + "\n";
    }
    return text + "\n";
}

} // namespace

std::string infoString(const std::vector<std::pair<std::string, std::string>>& keys) {
    std::string info;
    for (const auto& [key, value] : keys) {
        info += '\\' + key + '\\' + value;
    }
    return info;
}

std::string statusReply(const Config& config, std::string_view challenge) {
    std::string reply(outOfBand);
    switch (config.game) {
    case Game::DarkPlaces:
        return darkPlacesStatusReply(config, challenge);
    case Game::QuakeWorld:
        reply += 'n' + infoString(config.keys) + '\n';
        for (const Player& p : config.players) {
            reply += format("%i %i %i %i ", p.userid, p.score, p.minutes, p.ping);
            reply += '"' + p.name + "\" \"" + p.skin + '"';
            reply += format(" %i %i\n", p.top, p.bottom);
        }
        reply += '\0'; // QuakeWorld sends its redirect buffer with the terminating zero
        return reply;
    case Game::Quake2:
        reply += "print\n";
        break;
    case Game::Quake3:
        reply += "statusResponse\n";
        break;
    }
    reply += infoString(config.keys) + '\n';
    for (const Player& p : config.players) {
        reply += format("%i %i ", p.score, p.ping) + '"' + p.name + "\"\n";
    }
    return reply;
}

std::string infoReply(const Config& config, std::string_view challenge) {
    switch (config.game) {
    case Game::DarkPlaces:
        return darkPlacesInfoReply(config, challenge);
    case Game::Quake3:
        return quake3InfoReply(config, challenge);
    case Game::QuakeWorld:
    case Game::Quake2:
        break;
    }
    return {};
}

std::vector<std::string> rconReply(Game game, const std::string& consoleText) {
    if (game == Game::DarkPlaces) {
        return darkPlacesRconReply(consoleText);
    }
    std::vector<std::string> datagrams;
    if (game == Game::QuakeWorld) {
        // Whole lines are gathered until the next one would overflow the redirect buffer.
        const std::string head = std::string(outOfBand) + 'n';
        std::string chunk;
        std::size_t pos = 0;
        while (pos < consoleText.size()) {
            const std::size_t eol = consoleText.find('\n', pos);
            const std::size_t end = eol == std::string::npos ? consoleText.size() : eol + 1;
            const std::string_view line(consoleText.data() + pos, end - pos);
            if (!chunk.empty() && chunk.size() + line.size() > quakeWorldRconChunk) {
                datagrams.push_back(head + chunk + '\0');
                chunk.clear();
            }
            chunk += line;
            pos = end;
        }
        if (!chunk.empty() || datagrams.empty()) {
            datagrams.push_back(head + chunk + '\0');
        }
        return datagrams;
    }
    const std::string head = std::string(outOfBand) + "print\n";
    const std::size_t limit = game == Game::Quake3 ? quake3RconChunk : quake2RconChunk;
    for (std::size_t pos = 0; pos < consoleText.size(); pos += limit) {
        datagrams.push_back(head + consoleText.substr(pos, limit));
    }
    if (datagrams.empty()) {
        datagrams.push_back(head);
    }
    return datagrams;
}

// One line per cvar: the flag columns (the Cvar's flags padded or cut to the listing's width),
// a blank, the name, a blank and the quoted value. The closing lines are Quake 2's "N cvars" for
// Quake 2 and QuakeWorld (whose servers differ too much to pick one) and Quake 3's total and
// index count, where the index count is simply the number of cvars.
std::string cvarListing(const Config& config) {
    if (config.game == Game::DarkPlaces) {
        return darkPlacesCvarListing(config, {});
    }
    const std::size_t columns = flagColumns(config);
    std::string text;
    for (const Cvar& cvar : config.cvars) {
        std::string flags = cvar.flags.substr(0, columns);
        flags.resize(columns, ' ');
        text += flags + ' ' + cvar.name + " \"" + cvar.value + "\"\n";
    }
    const int count = static_cast<int>(config.cvars.size());
    if (config.game == Game::Quake3) {
        return text + format("\n%i total cvars\n%i cvar indexes\n", count, count);
    }
    return text + format("%i cvars\n", count);
}

std::string consoleStatus(const Config& config) {
    switch (config.game) {
    case Game::QuakeWorld:
        return quakeWorldStatus(config);
    case Game::Quake2:
        return quake2Status(config);
    case Game::DarkPlaces:
        return darkPlacesConsoleStatus(config);
    case Game::Quake3:
        break;
    }
    return quake3Status(config);
}

std::string cvarPrint(Game game, const Cvar& cvar) {
    if (game == Game::DarkPlaces) {
        return darkPlacesCvarPrint(cvar);
    }
    if (game == Game::Quake3) {
        return "\"" + cvar.name + "\" is:\"" + cvar.value + "^7\"\n";
    }
    return "\"" + cvar.name + "\" is \"" + cvar.value + "\"\n";
}

} // namespace kestrun::testserver
