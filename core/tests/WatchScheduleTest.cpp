// SPDX-License-Identifier: GPL-3.0-or-later
// Whose turn it is among the watched servers.
#include "kestrun/core/WatchSchedule.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace kestrun::core;
using namespace std::chrono_literals;
using Keys = std::vector<std::string>;
const WatchSchedule::Clock::time_point t0{};

TEST(WatchSchedule, NewServersAreAskedAtOnceThenEachOnItsOwnTurn) {
    WatchSchedule schedule(10s);
    schedule.setServers({"a", "b", "c"}, t0);
    EXPECT_EQ(schedule.takeDue(t0), (Keys{"a", "b", "c"}));
    schedule.answered("a", t0 + 1s);
    schedule.answered("c", t0 + 3s);
    // A server with a request out is not asked again, however late its reply.
    EXPECT_EQ(schedule.takeDue(t0 + 12s), Keys{"a"});
    EXPECT_EQ(schedule.nextTurn(), t0 + 13s);
    schedule.answered("b", t0 + 12s);
    EXPECT_EQ(schedule.takeDue(t0 + 13s), Keys{"c"});
    EXPECT_EQ(schedule.takeDue(t0 + 22s), Keys{"b"});

    // Servers kept keep their turn; those no more watched are forgotten.
    schedule.answered("a", t0 + 14s);
    schedule.setServers({"a", "d"}, t0 + 20s);
    EXPECT_EQ(schedule.takeDue(t0 + 20s), Keys{"d"});
    EXPECT_EQ(schedule.takeDue(t0 + 24s), Keys{"a"});
    EXPECT_EQ(schedule.takeDue(t0 + 60s), Keys{});
}

TEST(WatchSchedule, ASilentServerIsAskedLessOftenUpToTwoMinutesAndAtOnceWhenOpened) {
    WatchSchedule schedule(10s);
    schedule.setServers({"down"}, t0);
    const std::vector<std::chrono::seconds> waits = {10s, 20s, 40s, 80s, 120s, 120s};
    auto now = t0;
    for (auto wait : waits) {
        ASSERT_EQ(schedule.takeDue(now), Keys{"down"});
        schedule.missed("down", now);
        EXPECT_EQ(schedule.nextTurn(), now + wait);
        now += wait;
    }
    EXPECT_EQ(schedule.missedRounds("down"), 6);
    schedule.askSoon("down", now - 100s);
    EXPECT_EQ(schedule.missedRounds("down"), 0);
    EXPECT_EQ(schedule.takeDue(now - 100s), Keys{"down"});
    schedule.answered("down", now - 99s);
    EXPECT_EQ(schedule.nextTurn(), now - 89s);
}

TEST(WatchSchedule, NoServerIsAskedSoonerThanItsEngineAllows) {
    WatchSchedule schedule(2s);
    schedule.setServers({"q3"}, t0);
    ASSERT_EQ(schedule.takeDue(t0), Keys{"q3"});
    schedule.answered("q3", t0 + 10ms);
    // Asked from the main view a moment before its turn: the turn waits.
    schedule.askedElsewhere("q3", t0 + 1900ms);
    EXPECT_EQ(schedule.takeDue(t0 + 2010ms), Keys{});
    EXPECT_EQ(schedule.nextTurn(), t0 + 1900ms + kMinRequestSpacing);
    EXPECT_EQ(schedule.takeDue(t0 + 3400ms), Keys{"q3"});
    // Opening a server just asked waits for the spacing too.
    schedule.answered("q3", t0 + 3410ms);
    schedule.askSoon("q3", t0 + 3500ms);
    EXPECT_EQ(schedule.takeDue(t0 + 3500ms), Keys{});
    EXPECT_EQ(schedule.takeDue(t0 + 4900ms), Keys{"q3"});
    // An interval below the least one is raised to it.
    schedule.setInterval(0s);
    EXPECT_EQ(schedule.interval(), kMinWatchInterval);
}

} // namespace
