// SPDX-License-Identifier: GPL-3.0-or-later
#include "DarkPlacesGate.h"

#include "Console.h"
#include "Dialects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kestrun::testserver {

namespace {

constexpr std::string_view secureHead = "srcon HMAC-MD4 ";
constexpr std::size_t challengeLength = 11;
// Bounds on what the server remembers of addresses it no longer hears from.
constexpr std::size_t maxRemembered = 1024;
constexpr std::size_t maxChallenges = 128;

std::string_view untilZero(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

std::string_view withoutTrailingSpace(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') {
        text.remove_suffix(1);
    }
    return text;
}

// DarkPlaces takes several commands in one request, separated by zero bytes, and runs them in turn.
std::vector<std::string> runCommands(Config& config, std::string_view commands) {
    std::string output;
    std::size_t start = 0;
    while (start <= commands.size()) {
        const std::size_t end = std::min(commands.find('\0', start), commands.size());
        const std::string_view command = withoutTrailingSpace(commands.substr(start, end - start));
        if (!command.empty()) {
            output += runCommand(config, command);
        }
        start = end + 1;
    }
    return rconReply(Game::DarkPlaces, output);
}

} // namespace

std::vector<std::string> DarkPlacesGate::respond(Config& config, std::string_view request,
                                                 const Endpoint& from, Clock::time_point now,
                                                 std::chrono::system_clock::time_point wallClock) {
    if (!request.starts_with(outOfBand)) {
        return {};
    }
    const std::string_view body = request.substr(outOfBand.size());
    const std::string endpoint = from.host() + ' ' + std::to_string(from.port());
    if (body.starts_with(secureHead)) {
        return secureRcon(config, body.substr(secureHead.size()), endpoint, wallClock);
    }
    const std::string_view text = withoutTrailingSpace(untilZero(body));
    const std::size_t blank = text.find(' ');
    const std::string_view word = text.substr(0, blank);
    const std::string_view argument =
        blank == std::string_view::npos ? std::string_view{} : text.substr(blank + 1);

    if (word == "getstatus" || word == "getinfo") {
        // Both share one block per host, whatever its port.
        if (blocked(statusAnswered_, from.host(), config.statusFloodWindow, now)) {
            return {};
        }
        return {word == "getstatus" ? statusReply(config, argument) : infoReply(config, argument)};
    }
    if (text == "getchallenge") {
        if (blocked(challengeAnswered_, endpoint, config.challengeFloodWindow, now)) {
            return {};
        }
        // The challenge text ends at its zero byte, which is sent.
        return {std::string(outOfBand) + "challenge " + challengeFor(endpoint) + '\0'};
    }
    if (word == "rcon") {
        // Plain rcon only at rcon_secure 0; a wrong password is refused without a word.
        const std::size_t passwordEnd = argument.find(' ');
        const std::string_view password = argument.substr(0, passwordEnd);
        if (config.rconSecure > 0 || config.rconPassword.empty() ||
            password != config.rconPassword || passwordEnd == std::string_view::npos) {
            return {};
        }
        // The commands run to the end of the datagram, past any zero byte.
        const std::size_t commandsAt = std::string_view("rcon ").size() + passwordEnd + 1;
        return runCommands(config, body.substr(commandsAt));
    }
    return {};
}

// "MODE HASH STAMP COMMAND", HASH 16 raw bytes that may hold anything, zero bytes and blanks too;
// it signs every byte after it and its blank up to the end of the datagram.
std::vector<std::string>
DarkPlacesGate::secureRcon(Config& config, std::string_view request, const std::string& endpoint,
                           std::chrono::system_clock::time_point wallClock) {
    const std::size_t modeEnd = request.find(' ');
    const std::string_view mode = request.substr(0, modeEnd);
    const bool byTime = mode == "TIME";
    if ((!byTime && mode != "CHALLENGE") || (byTime && config.rconSecure > 1) ||
        config.rconPassword.empty()) {
        return {};
    }
    const std::string_view signature = request.substr(modeEnd + 1);
    constexpr std::size_t hashSize = 16;
    if (signature.size() <= hashSize || signature[hashSize] != ' ') {
        return {};
    }
    const std::string_view hash = signature.substr(0, hashSize);
    const std::string_view signedText = signature.substr(hashSize + 1);
    const std::size_t stampEnd = signedText.find(' ');
    if (stampEnd == std::string_view::npos) {
        return {};
    }
    const std::string stamp(signedText.substr(0, stampEnd));
    if (byTime) {
        const double sent = std::strtod(stamp.c_str(), nullptr);
        const double clock = std::chrono::duration<double>(wallClock.time_since_epoch()).count();
        if (!(std::fabs(sent - clock) <= darkPlacesTimeTolerance.count())) {
            return {};
        }
    } else {
        const auto issued = challenges_.find(endpoint);
        if (issued == challenges_.end() || issued->second != stamp) {
            return {};
        }
    }
    if (hash != hmacMd4(config.rconPassword, signedText)) {
        return {};
    }
    if (!byTime) {
        challenges_.erase(endpoint); // used once
    }
    return runCommands(config, signedText.substr(stampEnd + 1));
}

bool DarkPlacesGate::blocked(std::map<std::string, Clock::time_point>& answered,
                             const std::string& key, std::chrono::milliseconds window,
                             Clock::time_point now) {
    const auto last = answered.find(key);
    if (window.count() > 0 && last != answered.end() && now - last->second < window) {
        return true;
    }
    if (answered.size() >= maxRemembered) {
        std::erase_if(answered, [&](const auto& entry) { return now - entry.second >= window; });
    }
    answered[key] = now;
    return false;
}

// An address that asks again before using its challenge gets the same one back.
std::string DarkPlacesGate::challengeFor(const std::string& endpoint) {
    if (const auto issued = challenges_.find(endpoint); issued != challenges_.end()) {
        return issued->second;
    }
    if (challenges_.size() >= maxChallenges) {
        challenges_.erase(challenges_.begin());
    }
    // Printable characters without the blank, which would end the challenge in a request.
    std::uniform_int_distribution<int> printable('!', '~');
    std::string challenge;
    for (std::size_t i = 0; i < challengeLength; ++i) {
        challenge += static_cast<char>(printable(random_));
    }
    challenges_[endpoint] = challenge;
    return challenge;
}

} // namespace kestrun::testserver
