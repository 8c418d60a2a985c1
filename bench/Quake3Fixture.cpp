// SPDX-License-Identifier: GPL-3.0-or-later
#include "Quake3Fixture.h"

#include <array>
#include <string_view>
#include <utility>

#include "ReplyAssembly.h"

namespace kestrun::bench {
namespace {

constexpr std::array<std::string_view, 32> kBotNames = {
    "Anarki", "Angel",  "Biker",  "Bitterman", "Bones",  "Cadavre", "Crash", "Daemia",
    "Doom",   "Gorre",  "Grunt",  "Hossman",   "Hunter", "Keel",    "Klesk", "Lucy",
    "Major",  "Mynx",   "Orbb",   "Patriot",   "Phobos", "Ranger",  "Razor", "Sarge",
    "Slash",  "Sorlag", "Stripe", "TankJr",    "Uriel",  "Visor",   "Wrack", "Xaero"};
constexpr std::array<std::string_view, 6> kClanTags = {"^1[KR]^7",  "^4=TQ=^7", "^3|DoS|^7",
                                                       "^2<LAN>^7", "^5.x.^7",  "^6{GG}^7"};

std::string playerName(std::size_t index) {
    std::string name(kClanTags[index % kClanTags.size()]);
    name += kBotNames[index % kBotNames.size()];
    if (index >= kBotNames.size()) {
        name += '^';
        name += std::to_string(index % 8);
        name += std::to_string(index / kBotNames.size());
    }
    return name;
}

testserver::Player player(std::size_t index) {
    const int n = static_cast<int>(index);
    testserver::Player p;
    p.score = (n * 17) % 43 - 2;
    p.ping = n % 9 == 0 ? 999 : 18 + (n * 29) % 160; // bots and zombies show 999
    p.name = playerName(index);
    return p;
}

} // namespace

testserver::Config busyQuake3Server() {
    testserver::Config config;
    config.game = testserver::Game::Quake3;
    config.keys = {
        {"sv_hostname", "^1K^7estrun ^4|^7 Instagib ^3CTF ^7| 24/7 q3ctf4 ^2EU"},
        {"mapname", "q3ctf4"},
        {"sv_maxclients", "64"},
        {"sv_privateClients", "2"},
        {"g_gametype", "4"},
        {"capturelimit", "8"},
        {"fraglimit", "0"},
        {"timelimit", "20"},
        {"g_needpass", "0"},
        {"g_maxGameClients", "0"},
        {"sv_minRate", "0"},
        {"sv_maxRate", "25000"},
        {"sv_minPing", "0"},
        {"sv_maxPing", "400"},
        {"sv_floodProtect", "1"},
        {"sv_allowDownload", "1"},
        {"sv_dlURL", "http://maps.example.net/q3"},
        {"sv_pure", "1"},
        {"dmflags", "8"},
        {"g_friendlyFire", "0"},
        {"g_teamForceBalance", "1"},
        {"g_doWarmup", "1"},
        {"g_warmup", "15"},
        {"bot_minplayers", "4"},
        {"g_allowVote", "1"},
        {"protocol", "68"},
        {"version", "ioq3 1.36_GIT_f2c61c14-2020-02-11 linux-x86_64 Feb 11 2020"},
        {"gamename", "baseq3"},
        {"Admin", "^3Kestrel"},
        {"Location", "Frankfurt, DE"},
        {"URL", "https://kestrun.example.net"},
    };
    for (std::size_t i = 0; i < kPlayerCount; ++i)
        config.players.push_back(player(i));
    return config;
}

std::string fullStatusText() {
    testserver::Config config = busyQuake3Server();
    // About 30 bytes a line: enough lines to run well past the limit.
    for (std::size_t i = kPlayerCount; i < kReplyTextLimit / 16; ++i)
        config.players.push_back(player(i));
    std::string text = testserver::statusReply(config);
    text.resize(kReplyTextLimit);
    return text;
}

} // namespace kestrun::bench
