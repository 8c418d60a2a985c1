// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary replies to the core's readers of rcon status, ban, map and command lists, and
// arbitrary operator text to its command builders. Input: one byte that picks the game, then the
// text. Rows hold what their reader promises; a composed command never holds a line break, a
// control character or a character the game's console would take as its own beyond what the
// builder put there itself.
#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "kestrun/core/AdminReplies.h"
#include "kestrun/core/Administration.h"

namespace {

namespace core = kestrun::core;

bool isAddress(const std::string& text) {
    std::array<unsigned char, 16> bytes{};
    return inet_pton(AF_INET, text.c_str(), bytes.data()) == 1 ||
           inet_pton(AF_INET6, text.c_str(), bytes.data()) == 1;
}

bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == '/' || c == '+';
}

// A composed command holds the operator's text only where that text was safe.
void checkCommand(const core::AdminCommand& command, core::GameType type) {
    FUZZ_CHECK(command.command.empty() != command.refusal.empty());
    for (const char c : command.command) {
        const auto byte = static_cast<unsigned char>(c);
        FUZZ_CHECK(byte >= 0x20 && byte != 0x7f);
        FUZZ_CHECK(core::adminDialect(type).consoleSpecials.find(c) == std::string_view::npos);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const auto games = core::knownGameTypes();
    const core::GameType type = data[0] < games.size() ? games[data[0]] : core::GameType::Unknown;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;

    const auto players = core::parsePlayerStatus(text, type);
    FUZZ_CHECK(players.size() <= lines);
    for (const core::StatusPlayer& player : players) {
        FUZZ_CHECK(player.id >= 0);
        const std::string address = core::banAddressOf(player.address);
        FUZZ_CHECK(address.empty() || isAddress(address));
        FUZZ_CHECK(!player.bot || address.empty());
        const auto row = core::matchStatusPlayer(players, player.name, player.id, type);
        FUZZ_CHECK(!row || *row < players.size());
    }

    const auto bans = core::parseBans(text, type);
    FUZZ_CHECK(bans.size() <= lines);
    for (const core::Ban& ban : bans) {
        FUZZ_CHECK(!ban.target.empty());
        FUZZ_CHECK(!ban.number || *ban.number >= 0);
    }

    for (const std::string& map : core::parseMaps(text, type)) {
        FUZZ_CHECK(!map.empty());
        FUZZ_CHECK(std::all_of(map.begin(), map.end(), isNameCharacter));
        checkCommand(core::changeMapCommand(map, false, type), type);
    }
    for (const std::string& name : core::parseCommandNames(text, type))
        FUZZ_CHECK(!name.empty() && name.find(' ') == std::string::npos);

    FUZZ_CHECK(core::banAddressOf(text).empty() || isAddress(core::banAddressOf(text)));
    checkCommand(core::sayCommand(text, type), type);
    checkCommand(core::kickCommand(1, text, text, type), type);
    checkCommand(core::banCommand(text, core::BanDuration{}, type), type);
    checkCommand(core::banCommand(text, std::chrono::seconds(600), type), type);
    checkCommand(core::unbanCommand(text, type), type);
    checkCommand(core::changeMapCommand(text, true, type), type);
    if (const auto duration = core::parseBanDuration(text)) {
        FUZZ_CHECK(!*duration || (*duration)->count() > 0);
        FUZZ_CHECK(!core::describeBanDuration(*duration).empty());
    }
    return 0;
}
