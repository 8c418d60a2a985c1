// SPDX-License-Identifier: GPL-3.0-or-later
// The server object itself: recording, binding and stopping.
#include "Support.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kestrun::testserver::test {
namespace {

TEST(Server, RecordsEveryDatagramInOrder) {
    TestServer server(demoConfig(Game::QuakeWorld));
    UdpClient client;
    const std::vector<std::string> sent = {oob + "status\0"s, "", "\0\0\xff"s,
                                           oob + "rcon secret kick 1", std::string(9000, 'r')};
    for (const std::string& bytes : sent) {
        client.send(server.port(), bytes);
    }
    ASSERT_TRUE(server.waitForRequests(sent.size(), std::chrono::seconds(2)));
    EXPECT_EQ(server.requests(), sent);
    server.clearRequests();
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(server.waitForRequests(1, std::chrono::milliseconds(50)));
}

TEST(Server, BusyPortThrows) {
    TestServer first(Config{});
    EXPECT_THROW(TestServer second(Config{}, first.port()), std::runtime_error);
}

TEST(Server, StopReleasesThePort) {
    TestServer first(Config{});
    const std::uint16_t port = first.port();
    first.stop();
    first.stop();
    TestServer second(Config{}, port);
    EXPECT_EQ(second.port(), port);
    UdpClient client;
    EXPECT_EQ(ask(second, client, statusRequest(Game::Quake3)).size(), 1u);
}

TEST(Server, DemoConfigsAreLivelyAndAcceptTheirPassword) {
    for (const Game game : {Game::QuakeWorld, Game::Quake2, Game::Quake3}) {
        SCOPED_TRACE(static_cast<int>(game));
        const Config config = demoConfig(game);
        EXPECT_GE(config.players.size(), 3u);
        EXPECT_GE(config.cvars.size(), 5u);
        TestServer server(config);
        UdpClient client;
        const std::string text =
            consoleText(game, ask(server, client, rconRequest("secret", "cvarlist")));
        EXPECT_NE(text.find(config.cvars.front().name), std::string::npos) << text;
    }
}

} // namespace
} // namespace kestrun::testserver::test
