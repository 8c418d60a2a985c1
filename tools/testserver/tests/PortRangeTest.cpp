// SPDX-License-Identifier: GPL-3.0-or-later
// Many ports served at once: each one a server of its own, all from one thread.
#include "Support.h"

#include "kestrun/testserver/PortRangeServer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>

#include <unistd.h>

namespace kestrun::testserver::test {
namespace {

// A range of free ports on 127.0.0.1, below the system's ephemeral ports and away from the games'
// own (26000 to 27999), where other tests run servers of their own.
std::unique_ptr<PortRangeServer> openRange(const Config& config, std::uint16_t count) {
    constexpr unsigned low = 10000;
    constexpr unsigned span = 15000; // up to 25000
    unsigned first = low + static_cast<unsigned>(::getpid()) * 7919u % span;
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (first + count > low + span) {
            first = low;
        }
        try {
            return std::make_unique<PortRangeServer>(config, static_cast<std::uint16_t>(first),
                                                     static_cast<std::uint16_t>(first + count - 1));
        } catch (const std::runtime_error&) {
            first += count + 101;
        }
    }
    ADD_FAILURE() << "no free range of " << count << " ports";
    return nullptr;
}

std::string hostnameKey(Game game) {
    return game == Game::Quake3 ? "sv_hostname" : "hostname";
}

TEST(PortRange, EachPortAnswersWithItsOwnStatus) {
    for (const Game game : {Game::QuakeWorld, Game::Quake2, Game::Quake3, Game::DarkPlaces}) {
        SCOPED_TRACE(static_cast<int>(game));
        const Config config = demoConfig(game);
        const auto range = openRange(config, 3);
        ASSERT_TRUE(range);
        UdpClient client;
        std::vector<std::string> replies;
        for (std::uint16_t port = range->firstPort(); port <= range->lastPort(); ++port) {
            client.send(port, statusRequest(game));
            const auto reply = client.receive();
            ASSERT_TRUE(reply) << port;
            EXPECT_EQ(reply->fromPort, port);
            const Config own = portConfig(config, port);
            EXPECT_EQ(reply->bytes, statusReply(own));
            EXPECT_NE(reply->bytes.find("\\" + hostnameKey(game) + "\\"), std::string::npos);
            EXPECT_NE(reply->bytes.find(" #" + std::to_string(port)), std::string::npos)
                << reply->bytes;
            replies.push_back(reply->bytes);
        }
        EXPECT_NE(replies[0], replies[1]);
        EXPECT_NE(replies[1], replies[2]);
        EXPECT_EQ(range->requestCount(), 3u);
    }
}

TEST(PortRange, PortConfigMarksTheHostNameKeyAndVariableOnly) {
    const Config config = demoConfig(Game::Quake3);
    const Config marked = portConfig(config, 31234);
    ASSERT_EQ(marked.keys.size(), config.keys.size());
    for (std::size_t i = 0; i < config.keys.size(); ++i) {
        SCOPED_TRACE(config.keys[i].first);
        const bool name = config.keys[i].first == "sv_hostname";
        EXPECT_EQ(marked.keys[i].second,
                  name ? config.keys[i].second + " #31234" : config.keys[i].second);
    }
    ASSERT_EQ(marked.cvars.size(), config.cvars.size());
    for (std::size_t i = 0; i < config.cvars.size(); ++i) {
        const bool name = config.cvars[i].name == "sv_hostname";
        EXPECT_EQ(marked.cvars[i].value,
                  name ? config.cvars[i].value + " #31234" : config.cvars[i].value);
    }
}

// The replies of a wide range come back whole, one from each port, while the client sends in
// bursts that fit its socket's buffer.
TEST(PortRange, AnswersEveryPortOfAWideRange) {
    const Config config = demoConfig(Game::Quake3);
    constexpr std::uint16_t count = 500;
    constexpr std::uint16_t burst = 50;
    const auto range = openRange(config, count);
    ASSERT_TRUE(range);
    UdpClient client;
    std::map<std::uint16_t, std::string> answers;
    for (std::uint16_t offset = 0; offset < count; offset += burst) {
        for (std::uint16_t i = 0; i < burst; ++i) {
            client.send(static_cast<std::uint16_t>(range->firstPort() + offset + i),
                        statusRequest(Game::Quake3));
        }
        for (std::uint16_t i = 0; i < burst; ++i) {
            auto reply = client.receive();
            if (!reply) {
                break;
            }
            EXPECT_TRUE(answers.emplace(reply->fromPort, std::move(reply->bytes)).second)
                << "a second reply from " << reply->fromPort;
        }
    }
    EXPECT_EQ(answers.size(), count);
    for (const auto& [port, bytes] : answers) {
        EXPECT_EQ(bytes, statusReply(portConfig(config, port))) << port;
    }
    EXPECT_EQ(range->requestCount(), count);
}

TEST(PortRange, RconChangesOnlyItsOwnPort) {
    const Config config = demoConfig(Game::Quake3);
    const auto range = openRange(config, 2);
    ASSERT_TRUE(range);
    const std::uint16_t changed = range->firstPort();
    const std::uint16_t other = range->lastPort();
    UdpClient client;
    // Both replies kept ready before the change.
    const std::string getinfo = oob + "getinfo\n";
    for (const std::string& request : {statusRequest(Game::Quake3), getinfo}) {
        client.send(changed, request);
        ASSERT_TRUE(client.receive());
    }
    client.send(changed, rconRequest("secret", "map q3tourney2"));
    // One thread answers a port's requests in order: these replies follow the command's.
    client.send(changed, statusRequest(Game::Quake3));
    client.send(changed, getinfo);
    std::optional<Incoming> status;
    std::optional<Incoming> info;
    for (int i = 0; i < 4 && !info; ++i) {
        std::optional<Incoming> reply = client.receive();
        if (reply && reply->bytes.starts_with(oob + "statusResponse")) {
            status = std::move(reply);
        } else if (reply && reply->bytes.starts_with(oob + "infoResponse")) {
            info = std::move(reply);
        }
    }
    ASSERT_TRUE(status);
    EXPECT_NE(status->bytes.find("\\mapname\\q3tourney2"), std::string::npos) << status->bytes;
    ASSERT_TRUE(info);
    EXPECT_NE(info->bytes.find("\\mapname\\q3tourney2"), std::string::npos) << info->bytes;

    client.send(other, statusRequest(Game::Quake3));
    const auto untouched = client.receive();
    ASSERT_TRUE(untouched);
    EXPECT_EQ(untouched->bytes, statusReply(portConfig(config, other)));
}

TEST(PortRange, RefusesBadRangesAndBusyPorts) {
    EXPECT_THROW(PortRangeServer(Config{}, 0, 3), std::invalid_argument);
    EXPECT_THROW(PortRangeServer(Config{}, 20010, 20009), std::invalid_argument);

    TestServer busy(Config{});
    try {
        PortRangeServer range(Config{}, busy.port(), busy.port());
        ADD_FAILURE() << "a busy port was bound twice";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(std::to_string(busy.port())), std::string::npos)
            << error.what();
    }
}

TEST(PortRange, StopReleasesEveryPort) {
    auto range = openRange(Config{}, 3);
    ASSERT_TRUE(range);
    const std::uint16_t first = range->firstPort();
    const std::uint16_t last = range->lastPort();
    range->stop();
    range->stop();
    for (std::uint16_t port = first; port <= last; ++port) {
        EXPECT_NO_THROW(TestServer(Config{}, port)) << port;
    }
}

} // namespace
} // namespace kestrun::testserver::test
