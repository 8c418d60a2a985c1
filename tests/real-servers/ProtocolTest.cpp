// SPDX-License-Identifier: GPL-3.0-or-later
// OpenArena answering on ::1 alone, and the main() that starts the servers of this program.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "ProtocolServers.h"
#include "RawClient.h"
#include "kestrun/testserver/TestServer.h"

namespace kestrun::realservers {
namespace {

namespace ts = kestrun::testserver;

const std::string kOutOfBand = "\xff\xff\xff\xff";

class OpenArenaIpv6 : public OnProtocolServer {
protected:
    RealServer* Subject() const override { return ProtocolServers::openArena6.get(); }
};

TEST_F(OpenArenaIpv6, AnswersGetstatusAndRconThereAsTheTestServerDoes) {
    EXPECT_EQ(Server().Host(), "::1");
    const std::vector<std::string> status = Server().Exchange("getstatus");
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0].rfind(kOutOfBand + "statusResponse\n", 0), 0u) << status[0];
    for (const char* bot : openarena::kBots)
        EXPECT_NE(status[0].find("\"" + std::string(bot) + "\"\n"), std::string::npos) << bot;

    const std::vector<std::string> rcon =
        Server().Exchange("rcon " + std::string(kRconPassword) + " status");
    ASSERT_FALSE(rcon.empty());
    EXPECT_EQ(rcon[0].rfind(kOutOfBand + "print\nmap: " + openarena::kMap + "\n", 0), 0u)
        << rcon[0];

    // The test server on ::1 answers with the same heads.
    ts::Config config = ts::demoConfig(ts::Game::Quake3);
    config.rconPassword = kRconPassword;
    ts::TestServer mirror(config, 0, "::1");
    RawClient client("::1");
    const std::vector<std::string> mirrored =
        client.Ask(mirror.port(), kOutOfBand + "rcon " + kRconPassword + " status" + '\0');
    ASSERT_EQ(mirrored.size(), 1u);
    EXPECT_EQ(mirrored[0].rfind(kOutOfBand + "print\nmap: ", 0), 0u) << mirrored[0];
}

// Its getinfo reply (which server browsers and quakestat ask for) is what the test server makes of
// the same variables and players: the keys of its status reply, the defaults the status does not
// show (sv_pure 1; VoIP by Opus, as Debian builds it), and its bots.
TEST_F(OpenArenaIpv6, AnswersGetinfoAsTheTestServerDoes) {
    const std::vector<std::string> status = Server().Exchange("getstatus");
    ASSERT_EQ(status.size(), 1u);
    const std::vector<std::string> info = Server().Exchange("getinfo kestrun1");
    ASSERT_EQ(info.size(), 1u);

    ts::Config mirror;
    mirror.game = ts::Game::Quake3;
    const std::string head = kOutOfBand + "statusResponse\n";
    ASSERT_EQ(status[0].rfind(head, 0), 0u) << status[0];
    std::size_t line = status[0].find('\n', head.size());
    ASSERT_NE(line, std::string::npos);
    std::string keys = status[0].substr(head.size(), line - head.size());
    for (std::size_t at = 0; at < keys.size();) {
        const std::size_t value = keys.find('\\', at + 1);
        const std::size_t next = keys.find('\\', value + 1);
        mirror.keys.emplace_back(keys.substr(at + 1, value - at - 1),
                                 keys.substr(value + 1, next - std::min(next, value + 1)));
        at = next == std::string::npos ? keys.size() : next;
    }
    mirror.cvars = {{"sv_pure", "1", ""}, {"sv_voipProtocol", "opus", ""}};
    for (std::size_t from = line + 1; (line = status[0].find('\n', from)) != std::string::npos;
         from = line + 1) {
        const std::size_t open = status[0].find('"', from);
        const std::size_t close = status[0].rfind('"', line);
        ASSERT_LT(open, close);
        mirror.players.push_back(
            ts::Player{.name = status[0].substr(open + 1, close - open - 1), .bot = true});
    }
    EXPECT_EQ(mirror.players.size(), openarena::kBots.size());
    EXPECT_EQ(info[0], ts::infoReply(mirror, "kestrun1"));
}

// Which of twelve requests, sent one after the other from two sockets of one address within a
// second, get an answer: two status requests, then an rcon, and so on.
std::vector<bool> AnsweredInABurst(unsigned short port) {
    RawClient clients[] = {RawClient("::1"), RawClient("::1")};
    std::vector<bool> answered;
    for (int i = 0; i < 12; ++i) {
        const std::string request = i % 3 == 2
                                        ? "rcon " + std::string(kRconPassword) + " echo burst"
                                        : std::string("getstatus");
        answered.push_back(
            !clients[i % 2]
                 .Ask(port, kOutOfBand + request + '\0', std::chrono::milliseconds(150), 1)
                 .empty());
    }
    return answered;
}

// ioquake3 answers one address a burst of ten requests, status and rcon alike, and drops the rest
// until a second has passed; the test server, asked to, does the same.
TEST_F(OpenArenaIpv6, LimitsTheRequestsOfOneAddressAsTheTestServerDoes) {
    std::vector<bool> expected(10, true);
    expected.resize(12, false);
    Server().Pace(8); // a bucket emptied of the earlier cases' requests
    EXPECT_EQ(AnsweredInABurst(Server().port()), expected);

    ts::Config config = ts::demoConfig(ts::Game::Quake3);
    config.rconPassword = kRconPassword;
    config.quake3Burst = 10;
    ts::TestServer mirror(config, 0, "::1");
    EXPECT_EQ(AnsweredInABurst(mirror.port()), expected);
}

} // namespace
} // namespace kestrun::realservers

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new kestrun::realservers::ProtocolServers);
    return RUN_ALL_TESTS();
}
