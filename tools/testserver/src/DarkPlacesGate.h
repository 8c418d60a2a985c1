// SPDX-License-Identifier: GPL-3.0-or-later
// What a DarkPlaces server answers, and what it remembers between requests to decide: the
// challenges it handed out and when it last answered each address.
#pragma once

#include "UdpSocket.h"

#include "kestrun/testserver/TestServer.h"

#include <chrono>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace kestrun::testserver {

class DarkPlacesGate {
public:
    using Clock = std::chrono::steady_clock;

    // The reply datagrams to request; none when the server stays silent, as it does for every
    // refused rcon and every flooding query. rcon commands may change config.
    std::vector<std::string> respond(Config& config, std::string_view request, const Endpoint& from,
                                     Clock::time_point now,
                                     std::chrono::system_clock::time_point wallClock);

private:
    // Whether the block of a request answered within window before now still holds for key;
    // otherwise the request counts as answered now.
    bool blocked(std::map<std::string, Clock::time_point>& answered, const std::string& key,
                 std::chrono::milliseconds window, Clock::time_point now);
    std::string challengeFor(const std::string& endpoint);
    // The console output of a signed "srcon" request, or nothing when it is refused.
    std::vector<std::string> secureRcon(Config& config, std::string_view request,
                                        const std::string& endpoint,
                                        std::chrono::system_clock::time_point wallClock);

    std::map<std::string, Clock::time_point> statusAnswered_;    // by host
    std::map<std::string, Clock::time_point> challengeAnswered_; // by host and port
    std::map<std::string, std::string> challenges_;              // unused ones, by host and port
    std::minstd_rand random_{std::random_device{}()};
};

} // namespace kestrun::testserver
