// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ResultFixtures.h"

namespace kestrun::query {
namespace {

TEST(ServerTable, OneLineAServerAligned) {
    ServerResult noLimit = answered("::1", 26000, GameType::DarkPlaces);
    noLimit.summary = {GameType::DarkPlaces, "^x0F0Caf\xc3\xa9 ^^box", "basement", 0, -1};
    noLimit.pingMs = 1234;
    ServerResult refused = silent("h.example", 27500, GameType::QuakeWorld);
    refused.error = "refused: nothing listens on that port";
    const std::vector<ServerResult> results = {
        answered("127.0.0.1", 27960, GameType::Quake3),
        refused,
        noLimit,
        silent("10.0.0.9", 27960, GameType::Unknown),
    };
    EXPECT_EQ(renderServerTable(results),
              "name       address          game  map       players  ping  state\n"
              "Arena      127.0.0.1:27960  q3    q3dm17    2/12     7     up\n"
              "           h.example:27500  qw                             refused: nothing "
              "listens on that port\n"
              "Caf\xc3\xa9 ^box  [::1]:26000      dp    basement  0        1234  up\n"
              "           10.0.0.9:27960   auto                           no reply\n");
    const std::string raw = renderServerTable(results, true);
    EXPECT_NE(raw.find("\n^1Arena  "), std::string::npos) << raw;
    EXPECT_EQ(renderServerTable({}), "name  address  game  map  players  ping  state\n");
}

} // namespace
} // namespace kestrun::query
