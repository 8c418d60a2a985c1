// SPDX-License-Identifier: GPL-3.0-or-later
// DarkPlaces' queries: the reply bytes, the challenge, and the flood limits that drop queries.
#include "Support.h"

#include <gtest/gtest.h>

#include <thread>

namespace kestrun::testserver::test {
namespace {

using std::chrono::milliseconds;

Config dpConfig() {
    Config config;
    config.game = Game::DarkPlaces;
    config.rconPassword = "pw";
    config.keys = {{"gamename", "Xonotic"}, {"clients", "3"}, {"hostname", "Arena"}};
    Player plain{1, 12, 5, 48, "^1Red"};
    Player teamed{2, -3, 5, 7, "Blue \"the\\ one\""};
    teamed.team = 2;
    Player floating{3, 0, 5, 0, "[BOT]Float"};
    floating.scoreText = "12.5";
    floating.team = 1;
    floating.bot = true;
    config.players = {plain, teamed, floating};
    config.statusFloodWindow = milliseconds(0);
    config.challengeFloodWindow = milliseconds(0);
    return config;
}

const std::string statusHead =
    oob + "statusResponse\n\\gamename\\Xonotic\\clients\\3\\hostname\\Arena";
const std::string playerLines = "12 48 \"^1Red\"\n"
                                "-3 7 2 \"Blue the one\"\n"
                                "12.5 0 1 \"[BOT]Float\"\n";

TEST(DarkPlacesStatus, ReplyBytes) {
    const struct {
        std::string request;
        std::string expected; // empty: no answer
    } cases[] = {
        {oob + "getstatus\0"s, statusHead + "\n" + playerLines},
        {oob + "getstatus", statusHead + "\n" + playerLines},
        {oob + "getstatus 7x#Q\0"s, statusHead + "\\challenge\\7x#Q\n" + playerLines},
        {oob + "getinfo\0"s,
         oob + "infoResponse\n\\gamename\\Xonotic\\clients\\3\\hostname\\Arena"},
        {oob + "getinfo abc",
         oob + "infoResponse\n\\gamename\\Xonotic\\clients\\3\\hostname\\Arena\\challenge\\abc"},
        {oob + "status\0"s, ""},
        {oob + "getstatusx\0"s, ""},
        {"getstatus\0"s, ""},
    };
    TestServer server(dpConfig());
    UdpClient client;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        const auto reply = ask(server, client, c.request);
        if (c.expected.empty()) {
            EXPECT_TRUE(reply.empty());
        } else {
            ASSERT_EQ(reply.size(), 1u);
            EXPECT_EQ(reply[0].bytes, c.expected);
        }
    }
    EXPECT_EQ(statusReply(dpConfig()), statusHead + "\n" + playerLines);
}

TEST(DarkPlacesStatus, ChallengeIsElevenPrintableCharactersAndAZero) {
    TestServer server(dpConfig());
    UdpClient client;
    const auto reply = ask(server, client, oob + "getchallenge");
    ASSERT_EQ(reply.size(), 1u);
    const std::string& bytes = reply[0].bytes;
    ASSERT_EQ(bytes.size(), 4u + 10 + 11 + 1) << bytes;
    EXPECT_TRUE(bytes.starts_with(oob + "challenge ")) << bytes;
    EXPECT_EQ(bytes.back(), '\0');
    for (std::size_t i = 14; i < 25; ++i) {
        EXPECT_TRUE(bytes[i] > ' ' && bytes[i] <= '~') << bytes;
    }
    // Asked again before using it, the sender gets the same one.
    EXPECT_EQ(ask(server, client, oob + "getchallenge").at(0).bytes, bytes);
}

const std::string getstatus = oob + "getstatus\0"s;
const std::string getinfo = oob + "getinfo\0"s;
const std::string getchallenge = oob + "getchallenge";

TEST(DarkPlacesStatus, QueriesFromOneHostAreDroppedForAWindowAfterAnAnswer) {
    Config config = dpConfig();
    config.statusFloodWindow = milliseconds(400);
    TestServer server(config);
    expectAnswers(server, {
                              {getstatus, 0, milliseconds(0), true},
                              {getstatus, 0, milliseconds(100), false},
                              {getinfo, 0, milliseconds(180), false},   // shares the block
                              {getstatus, 1, milliseconds(260), false}, // another port, same host
                              // Counted from the answer, not renewed by the dropped ones.
                              {getinfo, 1, milliseconds(500), true},
                              {getstatus, 0, milliseconds(600), false},
                          });
}

TEST(DarkPlacesStatus, ChallengesAreLimitedPerHostAndPort) {
    Config config = dpConfig();
    config.challengeFloodWindow = milliseconds(300);
    TestServer server(config);
    expectAnswers(server, {
                              {getchallenge, 0, milliseconds(0), true},
                              {getchallenge, 1, milliseconds(20), true},
                              {getchallenge, 0, milliseconds(120), false},
                              {getstatus, 0, milliseconds(200), true}, // a block of its own
                              {getchallenge, 0, milliseconds(400), true},
                          });
}

TEST(DarkPlacesStatus, FloodLimitsAreOnByDefault) {
    Config config = dpConfig();
    config.statusFloodWindow = Config{}.statusFloodWindow;
    config.challengeFloodWindow = Config{}.challengeFloodWindow;
    TestServer server(config);
    expectAnswers(server, {
                              {getstatus, 0, milliseconds(0), true},
                              {getstatus, 0, milliseconds(100), false},
                              {getchallenge, 0, milliseconds(200), true},
                              {getchallenge, 0, milliseconds(300), false},
                          });
}

} // namespace
} // namespace kestrun::testserver::test
