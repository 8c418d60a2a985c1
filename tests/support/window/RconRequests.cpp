// SPDX-License-Identifier: GPL-3.0-or-later
#include "RconRequests.h"

#include <algorithm>

namespace {

const std::string kOutOfBand = "\xff\xff\xff\xff";

} // namespace

std::vector<std::string> WithoutChallenges(const std::vector<std::string>& requests) {
    std::vector<std::string> kept;
    std::copy_if(requests.begin(), requests.end(), std::back_inserter(kept),
                 [](const std::string& request) {
                     return !request.starts_with(kOutOfBand + "getchallenge");
                 });
    return kept;
}

bool IsRcon(const std::string& request, kestrun::testserver::Game game,
            const std::string& command) {
    if (game != kestrun::testserver::Game::DarkPlaces)
        return request == kOutOfBand + "rcon " + kTestPassword + " " + command + '\0';
    // Signed with the time only when no challenge came.
    bool secure = request.starts_with(kOutOfBand + "srcon HMAC-MD4 CHALLENGE ") ||
                  request.starts_with(kOutOfBand + "srcon HMAC-MD4 TIME ");
    return secure && request.ends_with(" " + command) &&
           request.find(kTestPassword) == std::string::npos;
}

int SentCount(const kestrun::testserver::TestServer& server, kestrun::testserver::Game game,
              const std::string& command) {
    const std::vector<std::string> requests = WithoutChallenges(server.requests());
    return static_cast<int>(
        std::count_if(requests.begin(), requests.end(),
                      [&](const std::string& request) { return IsRcon(request, game, command); }));
}

int LastSentAt(const kestrun::testserver::TestServer& server, kestrun::testserver::Game game,
               const std::string& command) {
    const std::vector<std::string> requests = WithoutChallenges(server.requests());
    for (auto at = requests.size(); at > 0; --at)
        if (IsRcon(requests[at - 1], game, command))
            return static_cast<int>(at - 1);
    return -1;
}

std::string Shown(const std::string& request) {
    std::string text;
    for (char c : request)
        text += (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) ? '.'
                                                                                               : c;
    return text;
}
