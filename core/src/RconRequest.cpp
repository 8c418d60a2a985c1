// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrun/core/RconRequest.h"

#include <string_view>

namespace kestrun::core {
namespace {

// libkestrun's request buffer, its closing zero byte taken off.
constexpr std::size_t kRequestRoom = 8192 - 1;

constexpr std::size_t kPlainHead = std::string_view("\xff\xff\xff\xffrcon ").size();
constexpr std::size_t kSecureHead = std::string_view("\xff\xff\xff\xffsrcon HMAC-MD4 ").size();
constexpr std::size_t kLongestMode = std::string_view("CHALLENGE").size();
constexpr std::size_t kDigest = 16;
constexpr std::size_t kLongestSalt = 64; // the longest challenge a handle takes
constexpr std::size_t kSecureFixed =
    kSecureHead + kLongestMode + 1 + kDigest + 1 + kLongestSalt + 1;

} // namespace

std::size_t longestRconCommand(GameType type, std::size_t passwordLength) {
    if (signsRcon(type))
        return kRequestRoom - kSecureFixed;
    std::size_t fixed = kPlainHead + passwordLength + 1;
    return fixed < kRequestRoom ? kRequestRoom - fixed : 0;
}

std::string blankValueProblem(GameType type) {
    if (rconKeepsQuotes(type))
        return {};
    return std::string(displayName(type)) +
           " servers cannot take a value with blanks over rcon: they rebuild the command from its "
           "words, without its quotes.";
}

std::string quotedBlanksProblem(std::string_view command, GameType type) {
    bool quoted = false;
    for (char c : command) {
        if (c == '"')
            quoted = !quoted;
        else if (quoted && (c == ' ' || c == '\t'))
            return blankValueProblem(type);
    }
    return {};
}

} // namespace kestrun::core
