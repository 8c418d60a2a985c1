// Keeping requests to a DarkPlaces server out of its flood blocks. Such a server drops without a
// word a getstatus or getinfo that comes within a second of the last one it answered from the same
// address, and a getchallenge (the start of every secure rcon) within half a second of the last
// one from the same address and port; a dropped request does not extend the block. A client that
// waits as long as this says before each request never has one dropped.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <string_view>

#include "kestrun/core/GameType.h"

namespace kestrun::core {

// The blocks with a margin for the server's frame timing and the trip there: measured on Nexuiz's
// server over loopback, a getstatus 1.01 s after the last answered one was always answered, one
// 0.99 s after it not always.
inline constexpr std::chrono::milliseconds kDarkPlacesStatusSpacing{1100};
inline constexpr std::chrono::milliseconds kDarkPlacesChallengeSpacing{600};

class RequestPacing {
public:
    using Clock = std::chrono::steady_clock;

    // How long to wait before the next status request to `server` (its address and port, as the
    // caller names it), and before the next rcon to it.
    Clock::duration beforeStatus(std::string_view server, Clock::time_point now) const;
    Clock::duration beforeRcon(std::string_view server, Clock::time_point now) const;

    // A status request to `server`, a server of `type`, was answered at `now`; an rcon to it ended
    // at `now`, answered or not (its getchallenge may have been). Only DarkPlaces servers count.
    void statusAnswered(std::string_view server, GameType type, Clock::time_point now);
    void rconEnded(std::string_view server, GameType type, Clock::time_point now);

private:
    using Times = std::map<std::string, Clock::time_point, std::less<>>;
    static Clock::duration before(const Times& times, std::string_view server,
                                  Clock::duration spacing, Clock::time_point now);

    Times statusAnswered_;
    Times rconEnded_;
};

} // namespace kestrun::core
