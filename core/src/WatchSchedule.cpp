// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrun/core/WatchSchedule.h"

#include <algorithm>
#include <set>

namespace kestrun::core {

WatchSchedule::WatchSchedule(std::chrono::seconds interval) {
    setInterval(interval);
}

void WatchSchedule::setInterval(std::chrono::seconds interval) {
    interval_ =
        std::max(interval, std::chrono::duration_cast<std::chrono::seconds>(kMinWatchInterval));
}

void WatchSchedule::setServers(const std::vector<std::string>& keys, Clock::time_point now) {
    const std::set<std::string, std::less<>> wanted(keys.begin(), keys.end());
    std::erase_if(turns_, [&](const auto& entry) { return !wanted.contains(entry.first); });
    // A server new to the list is asked at once: its row has nothing to show until then.
    for (const std::string& key : keys)
        turns_.try_emplace(key, Turn{now});
}

std::vector<std::string> WatchSchedule::takeDue(Clock::time_point now) {
    std::vector<std::pair<Clock::time_point, std::string>> due;
    for (auto& [key, turn] : turns_) {
        if (!turn.out && turn.next <= now && earliest(turn) <= now)
            due.emplace_back(turn.next, key);
    }
    std::sort(due.begin(), due.end());
    std::vector<std::string> keys;
    for (auto& [next, key] : due) {
        Turn& turn = turns_.find(key)->second;
        turn.out = true;
        turn.lastAsked = now;
        keys.push_back(std::move(key));
    }
    return keys;
}

WatchSchedule::Clock::time_point WatchSchedule::nextTurn() const {
    Clock::time_point next = Clock::time_point::max();
    for (const auto& [key, turn] : turns_) {
        if (!turn.out)
            next = std::min(next, std::max(turn.next, earliest(turn)));
    }
    return next;
}

WatchSchedule::Clock::time_point WatchSchedule::earliest(const Turn& turn) {
    if (turn.lastAsked == Clock::time_point::min())
        return Clock::time_point::min();
    return turn.lastAsked + kMinRequestSpacing;
}

void WatchSchedule::answered(std::string_view key, Clock::time_point now) {
    auto found = turns_.find(key);
    if (found == turns_.end())
        return;
    Turn& turn = found->second;
    turn.out = false;
    turn.missed = 0;
    turn.next = now + interval_;
}

void WatchSchedule::missed(std::string_view key, Clock::time_point now) {
    auto found = turns_.find(key);
    if (found == turns_.end())
        return;
    Turn& turn = found->second;
    turn.out = false;
    ++turn.missed;
    Clock::duration wait = interval_;
    for (int i = 1; i < turn.missed && wait < kMaxBackOff; ++i)
        wait *= 2;
    turn.next = now + std::min<Clock::duration>(wait, kMaxBackOff);
}

void WatchSchedule::askedElsewhere(std::string_view key, Clock::time_point now) {
    auto found = turns_.find(key);
    if (found == turns_.end())
        return;
    Turn& turn = found->second;
    turn.lastAsked = std::max(turn.lastAsked, now);
}

void WatchSchedule::askSoon(std::string_view key, Clock::time_point now) {
    auto found = turns_.find(key);
    if (found == turns_.end())
        return;
    Turn& turn = found->second;
    turn.missed = 0;
    turn.next = std::min(turn.next, now);
}

int WatchSchedule::missedRounds(std::string_view key) const {
    auto found = turns_.find(key);
    return found == turns_.end() ? 0 : found->second.missed;
}

} // namespace kestrun::core
