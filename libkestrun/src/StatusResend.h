// SPDX-License-Identifier: GPL-3.0-or-later
// When a status request goes out again within one wait: the handle and the sweep keep the same
// rule. Only status requests are sent again: they ask for a snapshot, while an rcon command may
// not be run twice.
#pragma once

#include <algorithm>
#include <chrono>

namespace kestrun {

// A lost request or a lost reply makes a silent wait; the request sent again within it brings
// most of them back. Three sends in all, the second at half the wait and the third at three
// quarters of it: a server slower than half the wait is never asked twice, and never sooner than
// this after the last send, so that a rate-limited server is not provoked (ioquake3 lets an
// address send a burst of about ten requests and then one a second; DarkPlaces drops a status
// request within a second of the last it answered, and a dropped one costs nothing).
inline constexpr std::chrono::milliseconds kLeastResendSpacing{500};
inline constexpr int kMostStatusSends = 3;

// How long after the first send of a status request, within a wait of `wait`, its next send goes
// out once it has gone out `sends` times (1 or more). A time at or past the wait, or `sends` at
// kMostStatusSends, means no further send.
inline std::chrono::milliseconds status_resend_offset(int sends, std::chrono::milliseconds wait) {
    const std::chrono::milliseconds second = std::max(kLeastResendSpacing, wait / 2);
    const std::chrono::milliseconds spacing = std::max(kLeastResendSpacing, wait / 4);
    return second + (sends - 1) * spacing;
}

} // namespace kestrun
