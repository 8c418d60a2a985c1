// How long to wait before a request to a server so that a DarkPlaces flood block never drops it.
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

} // namespace
