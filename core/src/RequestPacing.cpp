// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrun/core/RequestPacing.h"

#include <algorithm>

namespace kestrun::core {

RequestPacing::Clock::duration RequestPacing::before(const Times& times, std::string_view server,
                                                     Clock::duration spacing,
                                                     Clock::time_point now) {
    auto last = times.find(server);
    if (last == times.end() || now >= last->second + spacing)
        return Clock::duration::zero();
    return last->second + spacing - now;
}

double RequestPacing::levelAt(const Bucket& bucket, Clock::time_point now) {
    const double leaked = std::chrono::duration<double>(now - bucket.at) / kQuake3Leak;
    return std::max(0.0, bucket.level - std::max(0.0, leaked));
}

RequestPacing::Clock::duration RequestPacing::beforeRoom(std::string_view server, int requests,
                                                         int room, Clock::time_point now) const {
    auto bucket = quake3_.find(server);
    if (bucket == quake3_.end())
        return Clock::duration::zero();
    // Never more than the bucket holds, or nothing would ever go.
    const double wanted = std::min(requests + room, kQuake3Burst);
    const double over = levelAt(bucket->second, now) + wanted - kQuake3Burst;
    if (over <= 0)
        return Clock::duration::zero();
    return std::chrono::round<Clock::duration>(over * std::chrono::duration<double>(kQuake3Leak));
}

RequestPacing::Clock::duration RequestPacing::beforeStatus(std::string_view server,
                                                           Clock::time_point now) const {
    return std::max(before(statusAnswered_, server, kDarkPlacesStatusSpacing, now),
                    beforeRoom(server, 1, 0, now));
}

RequestPacing::Clock::duration RequestPacing::beforeRcon(std::string_view server,
                                                         Clock::time_point now) const {
    return std::max(before(rconEnded_, server, kDarkPlacesChallengeSpacing, now),
                    beforeRoom(server, 1, 0, now));
}

RequestPacing::Clock::duration RequestPacing::beforeTick(std::string_view server, int requests,
                                                         Clock::time_point now) const {
    Clock::duration wait = std::max(before(statusAnswered_, server, kDarkPlacesStatusSpacing, now),
                                    beforeRoom(server, requests, kOperatorRoom, now));
    if (requests > 1)
        wait = std::max(wait, before(rconEnded_, server, kDarkPlacesChallengeSpacing, now));
    return wait;
}

void RequestPacing::sent(std::string_view server, GameType type, Clock::time_point now) {
    if (pacingRule(type) != PacingRule::IoQuake3Bucket)
        return;
    auto bucket = quake3_.find(server);
    if (bucket == quake3_.end())
        bucket = quake3_.emplace(std::string(server), Bucket{0, now}).first;
    // The request counts even when it found the bucket full, as the copy never knows that the
    // server dropped it; but the server's bucket never holds more than its burst.
    bucket->second.level = std::min<double>(levelAt(bucket->second, now) + 1, kIoQuake3Burst);
    bucket->second.at = now;
}

// A server that turned out to be another game keeps no block of the DarkPlaces one it was taken
// for.
void RequestPacing::statusAnswered(std::string_view server, GameType type, Clock::time_point now) {
    if (pacingRule(type) == PacingRule::DarkPlacesSpacing)
        statusAnswered_.insert_or_assign(std::string(server), now);
    else if (auto found = statusAnswered_.find(server); found != statusAnswered_.end())
        statusAnswered_.erase(found);
}

void RequestPacing::rconEnded(std::string_view server, GameType type, Clock::time_point now) {
    if (pacingRule(type) == PacingRule::DarkPlacesSpacing)
        rconEnded_.insert_or_assign(std::string(server), now);
}

} // namespace kestrun::core
