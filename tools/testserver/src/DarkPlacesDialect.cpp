// SPDX-License-Identifier: GPL-3.0-or-later
// DarkPlaces' formats, as Nexuiz's dedicated server (DarkPlaces 20180908) sends them.
#include "Dialects.h"

#include <algorithm>
#include <cstdio>

namespace kestrun::testserver {

namespace {

std::string keyValue(const Config& config, std::string_view key) {
    for (const auto& [k, v] : config.keys) {
        if (k == key) {
            return v;
        }
    }
    return {};
}

std::string infoWithChallenge(const Config& config, std::string_view challenge) {
    std::string info = infoString(config.keys);
    if (!challenge.empty()) {
        info += "\\challenge\\" + std::string(challenge);
    }
    return info;
}

// The status reply cannot quote a name holding quotes, so the server leaves those out, and
// backslashes with them.
std::string statusName(const std::string& name) {
    std::string clean;
    std::copy_if(name.begin(), name.end(), std::back_inserter(clean),
                 [](char c) { return c != '"' && c != '\\'; });
    return clean;
}

// Bots show "botclient" where a player's address stands.
std::string address(const Player& player, std::size_t slot) {
    if (player.bot) {
        return "botclient";
    }
    if (!player.address.empty()) {
        return player.address;
    }
    return "192.0.2." + std::to_string(10 + slot % 240) + ':' + std::to_string(26010 + slot);
}

std::vector<const Cvar*> sortedCvars(const Config& config) {
    std::vector<const Cvar*> cvars;
    for (const Cvar& cvar : config.cvars) {
        cvars.push_back(&cvar);
    }
    std::stable_sort(cvars.begin(), cvars.end(),
                     [](const Cvar* a, const Cvar* b) { return a->name < b->name; });
    return cvars;
}

} // namespace

std::string darkPlacesStatusReply(const Config& config, std::string_view challenge) {
    std::string reply = std::string(outOfBand) + "statusResponse\n";
    reply += infoWithChallenge(config, challenge) + '\n';
    for (const Player& p : config.players) {
        reply += p.scoreText.empty() ? std::to_string(p.score) : p.scoreText;
        reply += ' ' + std::to_string(p.ping);
        if (p.team >= 0) {
            reply += ' ' + std::to_string(p.team);
        }
        reply += " \"" + statusName(p.name) + "\"\n";
    }
    return reply;
}

std::string darkPlacesInfoReply(const Config& config, std::string_view challenge) {
    return std::string(outOfBand) + "infoResponse\n" + infoWithChallenge(config, challenge);
}

// The server gathers console output in a buffer of 1400 bytes with the head and flushes it when
// full, wherever a line stands; the closing zero byte stays behind.
std::vector<std::string> darkPlacesRconReply(const std::string& consoleText) {
    const std::string head = std::string(outOfBand) + 'n';
    std::vector<std::string> datagrams;
    for (std::size_t pos = 0; pos < consoleText.size(); pos += darkPlacesRconChunk) {
        datagrams.push_back(head + consoleText.substr(pos, darkPlacesRconChunk));
    }
    if (datagrams.empty()) {
        datagrams.push_back(head);
    }
    return datagrams;
}

std::string darkPlacesConsoleStatus(const Config& config) {
    const std::string maxClients = keyValue(config, "sv_maxclients");
    std::string text = "host:     " + keyValue(config, "hostname") + "\n";
    text += "version:  Nexuiz build 0~20180908~beta1-5 Debian (gamename Nexuiz)\n";
    text += "protocol: 3504 (DP7)\n";
    text += "map:      " + keyValue(config, "mapname") + "\n";
    text += "timing:   4.4% CPU, 0.00% lost, offset avg 1.3ms, max 16.1ms, sdev 2.2ms\n";
    text += "players:  " + std::to_string(config.players.size()) + " active (" +
            (maxClients.empty() ? "8" : maxClients) + " max)\n\n";
    for (std::size_t i = 0; i < config.players.size(); ++i) {
        const Player& p = config.players[i];
        char line[128];
        std::snprintf(line, sizeof line, "#%-3d %-16.16s %4d  %2d:%02d:%02d\n   ", p.userid,
                      p.name.c_str(), p.score, p.minutes / 60, p.minutes % 60, 0);
        text += line;
        text += address(p, i) + '\n';
    }
    return text;
}

// The same head, then a row a player, each in the colour of its parity, the slot as "#N".
std::string darkPlacesDetailedStatus(const Config& config) {
    const std::string plain = darkPlacesConsoleStatus(config);
    std::string text = plain.substr(0, plain.find("\n\n") + 2);
    text += "^2IP                                             %pl ping  time   frags  no   name\n";
    for (std::size_t i = 0; i < config.players.size(); ++i) {
        const Player& p = config.players[i];
        char line[256];
        std::snprintf(line, sizeof line, "%s%-47s %2d %4d %2d:%02d:%02d %4d  #%-3d ^7%s\n",
                      i % 2 == 0 ? "^3" : "^7", address(p, i).c_str(), 0, p.ping, p.minutes / 60,
                      p.minutes % 60, 0, p.score, p.userid, p.name.c_str());
        text += line;
    }
    return text;
}

std::string darkPlacesCvarListing(const Config& config, std::string_view prefix) {
    std::string text;
    std::size_t count = 0;
    for (const Cvar* cvar : sortedCvars(config)) {
        if (cvar->name.starts_with(prefix)) {
            text += cvar->name + " is \"" + cvar->value + "\" [\"" + cvar->defaultValue + "\"] " +
                    cvar->description + '\n';
            ++count;
        }
    }
    if (prefix.empty()) {
        return text + std::to_string(count) + " cvar(s)\n";
    }
    return text + std::to_string(count) + (count == 1 ? " cvar" : " cvars") + " beginning with \"" +
           std::string(prefix) + "\"\n";
}

std::string darkPlacesCvarPrint(const Cvar& cvar) {
    return "\"" + cvar.name + "\" is \"" + cvar.value + "\" [\"" + cvar.defaultValue + "\"]\n";
}

} // namespace kestrun::testserver
