// SPDX-License-Identifier: GPL-3.0-or-later
// Type detection against the project's test server on 127.0.0.1: both probes at once, and the
// answering reply fills the tables.
#include "kestrun/core/Detection.h"

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kestrun/CQServer.h"
#include "kestrun/testserver/TestServer.h"

namespace {

using namespace std::chrono_literals;
namespace core = kestrun::core;
namespace ts = kestrun::testserver;
using core::GameType;

struct DetectionCase {
    const char* name;
    ts::Game game;
    bool silent;
    GameType found;
    std::vector<std::string> requests; // in the order sent, each with its terminator
};

const std::string kGetStatus("\xff\xff\xff\xffgetstatus\0", 14);
const std::string kStatus("\xff\xff\xff\xffstatus\0", 11);

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const DetectionCase& c, std::ostream* out) {
    *out << c.name;
}

class Detection : public testing::TestWithParam<DetectionCase> {};

TEST_P(Detection, FindsTheGameAndFillsTheTablesFromTheAnsweringProbe) {
    const DetectionCase& c = GetParam();
    ts::Config config = ts::demoConfig(c.game);
    ts::TestServer server(config);
    if (c.silent) {
        server.setFaults(ts::silence());
    }
    CQServer handle;
    handle.set_udp_port(server.port());
    handle.set_timeout(1);

    EXPECT_EQ(core::detectGameType(handle), c.found);
    EXPECT_EQ(handle.get_type(), core::libraryCode(c.found));
    ASSERT_TRUE(server.waitForRequests(c.requests.size(), 2s));
    EXPECT_EQ(server.requests(), c.requests);
    if (c.found == GameType::Unknown)
        return;
    EXPECT_NE(handle.keys[0].key[0], '\0');
    std::size_t players = 0;
    while (players < config.players.size() && handle.players[players].name[0] != '\0')
        ++players;
    EXPECT_EQ(players, config.players.size());
}

INSTANTIATE_TEST_SUITE_P(
    Games, Detection,
    // Quake 3's demo server sends "gamename" too; DarkPlaces' getstatus stays within its flood
    // rule, which the test server keeps. Both probes go out at once, and the first reply of either
    // ends the wait: the "status" probe no longer waits out a silent "getstatus". Unanswered, both
    // go out again once in their one-second wait, as every status request the library sends does.
    testing::Values(
        DetectionCase{"Quake3", ts::Game::Quake3, false, GameType::Quake3, {kGetStatus, kStatus}},
        DetectionCase{
            "DarkPlaces", ts::Game::DarkPlaces, false, GameType::DarkPlaces, {kGetStatus, kStatus}},
        DetectionCase{"Quake2", ts::Game::Quake2, false, GameType::Quake2, {kGetStatus, kStatus}},
        DetectionCase{
            "QuakeWorld", ts::Game::QuakeWorld, false, GameType::QuakeWorld, {kGetStatus, kStatus}},
        DetectionCase{"Silent",
                      ts::Game::Quake3,
                      true,
                      GameType::Unknown,
                      {kGetStatus, kStatus, kGetStatus, kStatus}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
