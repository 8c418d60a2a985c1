// Type detection against the project's test server on 127.0.0.1: one request per probe, and the
// answering reply fills the tables.
#include "kestrun/core/Detection.h"

#include <chrono>
#include <memory>
#include <ostream>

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
    std::size_t requests;
};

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
        ts::Faults faults;
        faults.silent = true;
        server.setFaults(faults);
    }
    CQServer handle;
    handle.set_udp_port(server.port());
    handle.set_timeout(1);

    EXPECT_EQ(core::detectGameType(handle), c.found);
    EXPECT_EQ(handle.get_type(), core::libraryCode(c.found));
    ASSERT_TRUE(server.waitForRequests(c.requests, 2s));
    EXPECT_EQ(server.requests().size(), c.requests);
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
    // Quake 3's demo server sends "gamename" too; DarkPlaces' single probe stays within its flood
    // rule, which the test server keeps. An unanswered probe goes out twice in its one-second
    // wait, as every status request the library sends does.
    testing::Values(
        DetectionCase{"Quake3", ts::Game::Quake3, false, GameType::Quake3, 1},
        DetectionCase{"DarkPlaces", ts::Game::DarkPlaces, false, GameType::DarkPlaces, 1},
        DetectionCase{"Quake2", ts::Game::Quake2, false, GameType::Quake2, 3},
        DetectionCase{"QuakeWorld", ts::Game::QuakeWorld, false, GameType::QuakeWorld, 3},
        DetectionCase{"Silent", ts::Game::Quake3, true, GameType::Unknown, 4}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
