// SPDX-License-Identifier: GPL-3.0-or-later
// When each watched server is asked next. Every server has its own turn: the first at once, the
// next an interval after its answer; one that stops answering is asked less and less often, up to
// kMaxBackOff; and no server is asked sooner after its last request than its engine tolerates:
// ioquake3 drops requests from an address beyond a burst of about ten and one a second, DarkPlaces
// blocks an address that asks within a second of an answer.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kestrun::core {

inline constexpr std::chrono::seconds kDefaultWatchInterval{10};
inline constexpr std::chrono::seconds kMinWatchInterval{2};
inline constexpr std::chrono::seconds kMaxBackOff{120};
// The least time between two requests to one server, from any part of Kestrun: above the one a
// second both engines allow, with room for a slow frame on the server.
inline constexpr std::chrono::milliseconds kMinRequestSpacing{1500};

class WatchSchedule {
public:
    using Clock = std::chrono::steady_clock;

    explicit WatchSchedule(std::chrono::seconds interval = kDefaultWatchInterval);

    // Clamped to kMinWatchInterval; turns already planned keep their time.
    void setInterval(std::chrono::seconds interval);
    std::chrono::seconds interval() const { return interval_; }

    // The servers to watch, by key; those already watched keep their turn, new ones are due at
    // `now`, the others are forgotten.
    void setServers(const std::vector<std::string>& keys, Clock::time_point now);

    // The servers whose turn has come and that have no request out, in the order of their turns;
    // each is then counted as asked at `now` until answered() or missed().
    std::vector<std::string> takeDue(Clock::time_point now);
    // When the next turn comes (Clock::time_point::max() with nothing to watch).
    Clock::time_point nextTurn() const;

    // A request's outcome. A missed round doubles the wait, up to kMaxBackOff.
    void answered(std::string_view key, Clock::time_point now);
    void missed(std::string_view key, Clock::time_point now);

    // Another part of Kestrun asked the server at `now`: its next turn comes no sooner than the
    // spacing allows.
    void askedElsewhere(std::string_view key, Clock::time_point now);
    // The operator wants this server now: its back-off ends and its turn comes as soon as the
    // spacing allows.
    void askSoon(std::string_view key, Clock::time_point now);

    int missedRounds(std::string_view key) const;

private:
    struct Turn {
        Clock::time_point next;
        Clock::time_point lastAsked = Clock::time_point::min();
        int missed = 0;
        bool out = false;
    };
    static Clock::time_point earliest(const Turn& turn);

    std::chrono::seconds interval_;
    std::map<std::string, Turn, std::less<>> turns_;
};

} // namespace kestrun::core
