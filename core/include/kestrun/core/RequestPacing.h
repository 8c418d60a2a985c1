// SPDX-License-Identifier: GPL-3.0-or-later
// Keeping requests to a server within the rate its engine allows, so that none is dropped.
//
// A DarkPlaces server drops without a word a getstatus or getinfo that comes within a second of
// the last one it answered from the same address, and a getchallenge (the start of every secure
// rcon) within half a second of the last one from the same address and port; a dropped request
// does not extend the block.
//
// ioquake3 (OpenArena's engine) keeps a leaky bucket for each address it hears from, which
// getstatus, getinfo, getchallenge and rcon share: ten requests at once, then one a second; a
// request that finds the bucket full is dropped without a word and does not fill it further.
//
// A client that waits as long as this says before each request never has one dropped. The
// operator's own requests wait for their room (beforeStatus, beforeRcon); an automatic refresh
// waits longer (beforeTick), so that it never takes the room of the operator's next command.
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

// ioquake3's bucket: what it holds, and how long it takes to forget one request.
inline constexpr int kIoQuake3Burst = 10;
inline constexpr std::chrono::milliseconds kIoQuake3Leak{1000};
// The copy of it kept here, with a margin: the server counts its leak in whole periods of its own
// clock (a request 0.99 s after a full bucket leaked finds it full still), and a request can
// reach it later than its neighbour was sent. So the copy holds two requests fewer and leaks a
// tenth slower.
inline constexpr int kQuake3Burst = kIoQuake3Burst - 2;
inline constexpr std::chrono::milliseconds kQuake3Leak = kIoQuake3Leak * 11 / 10;
// The room an automatic refresh leaves in the bucket for the operator: a console command and the
// refresh that follows it.
inline constexpr int kOperatorRoom = 2;

class RequestPacing {
public:
    using Clock = std::chrono::steady_clock;

    // How long to wait before the next status request to `server` (its address and port, as the
    // caller names it), and before the next rcon to it.
    Clock::duration beforeStatus(std::string_view server, Clock::time_point now) const;
    Clock::duration beforeRcon(std::string_view server, Clock::time_point now) const;
    // How long an automatic refresh of `requests` requests (a status request, and "cvarlist"
    // when it lists the console variables) should wait: until each of them would go at once, and
    // on a Quake 3 server with kOperatorRoom left after them.
    Clock::duration beforeTick(std::string_view server, int requests, Clock::time_point now) const;

    // A status request or an rcon went to `server`, a server of `type`, at `now`, answered or
    // not: the requests a Quake 3 server counts, each one however it ended.
    void sent(std::string_view server, GameType type, Clock::time_point now);
    // A status request to `server`, a server of `type`, was answered at `now`; an rcon to it ended
    // at `now`, answered or not (its getchallenge may have been). Only DarkPlaces servers count.
    void statusAnswered(std::string_view server, GameType type, Clock::time_point now);
    void rconEnded(std::string_view server, GameType type, Clock::time_point now);

private:
    using Times = std::map<std::string, Clock::time_point, std::less<>>;
    // What a Quake 3 server still remembers of us: `level` requests as of `at`.
    struct Bucket {
        double level = 0;
        Clock::time_point at;
    };
    using Buckets = std::map<std::string, Bucket, std::less<>>;

    static Clock::duration before(const Times& times, std::string_view server,
                                  Clock::duration spacing, Clock::time_point now);
    // Until the bucket of `server` holds `requests` more and still `room` after them.
    Clock::duration beforeRoom(std::string_view server, int requests, int room,
                               Clock::time_point now) const;
    static double levelAt(const Bucket& bucket, Clock::time_point now);

    Times statusAnswered_;
    Times rconEnded_;
    Buckets quake3_;
};

} // namespace kestrun::core
