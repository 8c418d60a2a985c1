// SPDX-License-Identifier: GPL-3.0-or-later
// The server on ::1: every dialect, its faults and scripts, exactly as on 127.0.0.1.
#include "Support.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kestrun::testserver::test {
namespace {

const Game allGames[] = {Game::QuakeWorld, Game::Quake2, Game::Quake3, Game::DarkPlaces};

std::string rconOverIpv6(Game game, const std::string& command) {
    return game == Game::DarkPlaces
               ? secureRconRequest("TIME", "secret", rconTime(std::chrono::system_clock::now()),
                                   command)
               : rconRequest("secret", command);
}

TEST(Ipv6, EveryDialectAnswersAsOnIpv4) {
    for (const Game game : allGames) {
        SCOPED_TRACE(static_cast<int>(game));
        const Config config = demoConfig(game);
        TestServer server6(config, 0, "::1");
        TestServer server4(config);
        EXPECT_EQ(server6.address(), "::1");
        UdpClient client6("::1");
        UdpClient client4;
        const auto status = ask(server6, client6, statusRequest(game));
        ASSERT_EQ(status.size(), 1u);
        EXPECT_EQ(status[0].bytes, statusReply(config));
        EXPECT_EQ(status[0].fromPort, server6.port());
        const std::string command = config.cvars.front().name;
        const auto reply6 = ask(server6, client6, rconOverIpv6(game, command));
        const auto reply4 = ask(server4, client4, rconOverIpv6(game, command));
        ASSERT_EQ(reply6.size(), 1u);
        ASSERT_EQ(reply4.size(), 1u);
        EXPECT_EQ(reply6[0].bytes, reply4[0].bytes);
        EXPECT_NE(reply6[0].bytes.find(config.cvars.front().value), std::string::npos);
    }
}

TEST(Ipv6, FaultsAndScriptsWorkThere) {
    TestServer server(demoConfig(Game::Quake3), 0, "::1");
    UdpClient client("::1");
    Faults faults;
    faults.foreignDatagramFirst = true;
    faults.lateDatagram = "late";
    server.setFaults(faults);
    client.send(server.port(), statusRequest(Game::Quake3));
    const auto foreign = client.receive();
    const auto reply = client.receive();
    const auto late = client.receive();
    ASSERT_TRUE(foreign && reply && late);
    EXPECT_NE(foreign->fromPort, server.port());
    EXPECT_EQ(reply->bytes, statusReply(demoConfig(Game::Quake3)));
    EXPECT_EQ(late->bytes, "late");

    server.setFaults({});
    server.scriptReplies({{"scripted", std::chrono::milliseconds(0), true}});
    client.send(server.port(), oob + "anything");
    const auto scripted = client.receive();
    ASSERT_TRUE(scripted);
    EXPECT_EQ(scripted->bytes, "scripted");
    EXPECT_NE(scripted->fromPort, server.port());
    EXPECT_EQ(server.requests().back(), oob + "anything");
}

TEST(Ipv6, AnAddressThatIsNoNumericAddressThrows) {
    EXPECT_THROW(TestServer(Config{}, 0, "localhost"), std::runtime_error);
    EXPECT_THROW(TestServer(Config{}, 0, "::1::"), std::runtime_error);
}

} // namespace
} // namespace kestrun::testserver::test
