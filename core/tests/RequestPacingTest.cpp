// SPDX-License-Identifier: GPL-3.0-or-later
// How long to wait before a request to a server so that neither a DarkPlaces flood block nor
// ioquake3's leaky bucket drops it, and how long an automatic refresh waits besides.
#include "kestrun/core/RequestPacing.h"

#include <gtest/gtest.h>

namespace {

namespace core = kestrun::core;
using namespace std::chrono_literals;
using core::GameType;
using Clock = core::RequestPacing::Clock;

const Clock::time_point kStart = Clock::time_point() + 1h;

struct Event {
    enum Kind { Status, Rcon } kind;
    const char* server;
    GameType type;
    std::chrono::milliseconds at;
};

struct PacingCase {
    const char* name;
    std::vector<Event> events;
    const char* server; // then asked about this one
    std::chrono::milliseconds at;
    std::chrono::milliseconds beforeStatus;
    std::chrono::milliseconds beforeRcon;
};

TEST(RequestPacing, WaitsOnlyWhereADarkPlacesBlockStillHolds) {
    const PacingCase cases[] = {
        {"nothing sent yet", {}, "a:1", 0ms, 0ms, 0ms},
        {"status just answered",
         {{Event::Status, "a:1", GameType::DarkPlaces, 0ms}},
         "a:1",
         300ms,
         800ms,
         0ms},
        {"status block passed",
         {{Event::Status, "a:1", GameType::DarkPlaces, 0ms}},
         "a:1",
         1100ms,
         0ms,
         0ms},
        {"rcon just ended",
         {{Event::Rcon, "a:1", GameType::DarkPlaces, 0ms}},
         "a:1",
         100ms,
         0ms,
         500ms},
        {"rcon block passed",
         {{Event::Rcon, "a:1", GameType::DarkPlaces, 0ms}},
         "a:1",
         600ms,
         0ms,
         0ms},
        {"the latest counts",
         {{Event::Status, "a:1", GameType::DarkPlaces, 0ms},
          {Event::Status, "a:1", GameType::DarkPlaces, 1000ms}},
         "a:1",
         1500ms,
         600ms,
         0ms},
        {"other games have no block",
         {{Event::Status, "a:1", GameType::Quake3, 0ms},
          {Event::Rcon, "a:1", GameType::Quake3, 0ms}},
         "a:1",
         0ms,
         0ms,
         0ms},
        {"a server found to be another game now",
         {{Event::Status, "a:1", GameType::DarkPlaces, 0ms},
          {Event::Status, "a:1", GameType::Quake3, 10ms}},
         "a:1",
         20ms,
         0ms,
         0ms},
        {"another server keeps its own block",
         {{Event::Status, "a:1", GameType::DarkPlaces, 0ms},
          {Event::Rcon, "a:1", GameType::DarkPlaces, 0ms}},
         "a:2",
         0ms,
         0ms,
         0ms},
    };
    for (const PacingCase& c : cases) {
        SCOPED_TRACE(c.name);
        core::RequestPacing pacing;
        for (const Event& event : c.events) {
            if (event.kind == Event::Status)
                pacing.statusAnswered(event.server, event.type, kStart + event.at);
            else
                pacing.rconEnded(event.server, event.type, kStart + event.at);
        }
        EXPECT_EQ(pacing.beforeStatus(c.server, kStart + c.at), c.beforeStatus);
        EXPECT_EQ(pacing.beforeRcon(c.server, kStart + c.at), c.beforeRcon);
    }
}

// Requests sent to a server: `count` of them at `at`.
struct Sent {
    const char* server;
    GameType type;
    std::chrono::milliseconds at;
    int count;
};

struct BucketCase {
    const char* name;
    std::vector<Sent> sent;
    const char* server; // then asked about this one
    std::chrono::milliseconds at;
    std::chrono::milliseconds beforeRequest;     // a status request or an rcon of the operator's
    std::chrono::milliseconds beforeTick;        // a refresh of one request
    std::chrono::milliseconds beforeListingTick; // a refresh with the console variables
};

// ioquake3 takes ten requests at once from an address and then one a second, status and rcon
// alike; the copy keeps eight and one each 1.1 s, and a refresh of auto-update leaves room for a
// command and its refresh.
TEST(RequestPacing, Quake3RequestsStayInTheBucketAndTicksLeaveRoomForTheOperator) {
    const BucketCase cases[] = {
        {"nothing sent yet", {}, "a:1", 0ms, 0ms, 0ms, 0ms},
        {"a burst goes at once",
         {{"a:1", GameType::Quake3, 0ms, 7}},
         "a:1",
         0ms,
         0ms,
         2200ms,
         3300ms},
        {"the burst is full",
         {{"a:1", GameType::Quake3, 0ms, 8}},
         "a:1",
         0ms,
         1100ms,
         3300ms,
         4400ms},
        {"one leaks each 1.1 s",
         {{"a:1", GameType::Quake3, 0ms, 8}},
         "a:1",
         550ms,
         550ms,
         2750ms,
         3850ms},
        {"a tick leaves room for a command and its refresh",
         {{"a:1", GameType::Quake3, 0ms, 5}},
         "a:1",
         0ms,
         0ms,
         0ms,
         1100ms},
        {"one more and the tick waits, the command does not",
         {{"a:1", GameType::Quake3, 0ms, 6}},
         "a:1",
         0ms,
         0ms,
         1100ms,
         2200ms},
        {"the bucket empties", {{"a:1", GameType::Quake3, 0ms, 8}}, "a:1", 8800ms, 0ms, 0ms, 0ms},
        {"leaking since the last request",
         {{"a:1", GameType::Quake3, 0ms, 8}, {"a:1", GameType::Quake3, 2200ms, 1}},
         "a:1",
         2200ms,
         0ms,
         2200ms,
         3300ms},
        // Dropped requests count no further than the server's bucket holds.
        {"no more than ioquake3 holds",
         {{"a:1", GameType::Quake3, 0ms, 30}},
         "a:1",
         0ms,
         3300ms,
         5500ms,
         6600ms},
        {"another server has a bucket of its own",
         {{"a:1", GameType::Quake3, 0ms, 8}},
         "a:2",
         0ms,
         0ms,
         0ms,
         0ms},
        {"other games keep no bucket",
         {{"a:1", GameType::Quake2, 0ms, 20}, {"a:1", GameType::QuakeWorld, 0ms, 20}},
         "a:1",
         0ms,
         0ms,
         0ms,
         0ms},
    };
    for (const BucketCase& c : cases) {
        SCOPED_TRACE(c.name);
        core::RequestPacing pacing;
        for (const Sent& sent : c.sent) {
            for (int i = 0; i < sent.count; ++i)
                pacing.sent(sent.server, sent.type, kStart + sent.at);
        }
        const Clock::time_point now = kStart + c.at;
        EXPECT_EQ(pacing.beforeStatus(c.server, now), c.beforeRequest);
        EXPECT_EQ(pacing.beforeRcon(c.server, now), c.beforeRequest);
        EXPECT_EQ(pacing.beforeTick(c.server, 1, now), c.beforeTick);
        EXPECT_EQ(pacing.beforeTick(c.server, 2, now), c.beforeListingTick);
    }
}

// A refresh of auto-update to a DarkPlaces server waits out the status block, and the challenge
// block too when it lists the console variables.
TEST(RequestPacing, DarkPlacesTicksWaitOutTheirBlocks) {
    core::RequestPacing pacing;
    pacing.statusAnswered("a:1", GameType::DarkPlaces, kStart);
    pacing.rconEnded("a:1", GameType::DarkPlaces, kStart + 700ms);
    EXPECT_EQ(pacing.beforeTick("a:1", 1, kStart + 300ms), 800ms);
    EXPECT_EQ(pacing.beforeTick("a:1", 1, kStart + 1100ms), 0ms);
    EXPECT_EQ(pacing.beforeTick("a:1", 2, kStart + 1100ms), 200ms);
    EXPECT_EQ(pacing.beforeTick("a:1", 2, kStart + 1300ms), 0ms);
}

} // namespace
