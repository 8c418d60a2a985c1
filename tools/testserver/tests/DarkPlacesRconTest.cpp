// SPDX-License-Identifier: GPL-3.0-or-later
// DarkPlaces' rcon: plain, time-signed and challenge-signed requests at each rcon_secure level,
// the silence that answers every refusal, the reply datagrams and the console's commands.
#include "Support.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace kestrun::testserver::test {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

Config dpConfig(int rconSecure) {
    Config config = demoConfig(Game::DarkPlaces);
    config.rconPassword = "pw";
    config.rconSecure = rconSecure;
    config.cvars = {{"timelimit", "20", "", "0", "ends level at this time (in minutes)"}};
    config.challengeFloodWindow = milliseconds(0);
    return config;
}

const std::string printedTimelimit = oob + "n\"timelimit\" is \"20\" [\"0\"]\n";

std::string hex(const std::string& bytes) {
    std::string text;
    for (const unsigned char c : bytes) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", c);
        text += two;
    }
    return text;
}

std::string challengeOf(TestServer& server, UdpClient& client) {
    const auto reply = ask(server, client, oob + "getchallenge");
    if (reply.size() != 1 || reply[0].bytes.size() < 15) {
        ADD_FAILURE() << "no challenge";
        return {};
    }
    return reply[0].bytes.substr(14, reply[0].bytes.find('\0', 14) - 14);
}

TEST(DarkPlacesRcon, SignaturesAreNettlesHmacMd4) {
    EXPECT_EQ(hex(hmacMd4("rcontest", "abc status")), "a77bccff949e0d903eee660e0db105dc");
    const auto time =
        std::chrono::system_clock::time_point(std::chrono::microseconds(1700000000000042));
    EXPECT_EQ(rconTime(time), "1700000000.000042");
    EXPECT_EQ(secureRconRequest("TIME", "rcontest", "abc", "status"),
              oob + "srcon HMAC-MD4 TIME " + hmacMd4("rcontest", "abc status") + " abc status");
}

enum class Form { Plain, Time, Challenge };

struct AuthCase {
    int rconSecure;
    Form form;
    std::string password;
    seconds clockOffset; // of a time-signed request
    bool answered;
};

class DarkPlacesAuth : public ::testing::TestWithParam<AuthCase> {};

TEST_P(DarkPlacesAuth, AnsweredOrSilent) {
    const AuthCase& c = GetParam();
    TestServer server(dpConfig(c.rconSecure));
    UdpClient client;
    std::string request;
    switch (c.form) {
    case Form::Plain:
        request = oob + "rcon " + c.password + " timelimit";
        break;
    case Form::Time:
        request = secureRconRequest("TIME", c.password,
                                    rconTime(std::chrono::system_clock::now() + c.clockOffset),
                                    "timelimit");
        break;
    case Form::Challenge:
        request =
            secureRconRequest("CHALLENGE", c.password, challengeOf(server, client), "timelimit");
        break;
    }
    const auto reply = ask(server, client, request);
    if (c.answered) {
        ASSERT_EQ(reply.size(), 1u);
        EXPECT_EQ(reply[0].bytes, printedTimelimit);
    } else {
        EXPECT_TRUE(reply.empty()) << reply.at(0).bytes;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, DarkPlacesAuth,
                         ::testing::Values(AuthCase{0, Form::Plain, "pw", seconds(0), true},
                                           AuthCase{0, Form::Plain, "wrong", seconds(0), false},
                                           AuthCase{1, Form::Plain, "pw", seconds(0), false},
                                           AuthCase{2, Form::Plain, "pw", seconds(0), false},
                                           AuthCase{0, Form::Time, "pw", seconds(0), true},
                                           AuthCase{1, Form::Time, "pw", seconds(0), true},
                                           AuthCase{1, Form::Time, "pw", seconds(4), true},
                                           AuthCase{1, Form::Time, "pw", seconds(-4), true},
                                           AuthCase{1, Form::Time, "pw", seconds(6), false},
                                           AuthCase{1, Form::Time, "pw", seconds(-6), false},
                                           AuthCase{1, Form::Time, "wrong", seconds(0), false},
                                           AuthCase{2, Form::Time, "pw", seconds(0), false},
                                           AuthCase{0, Form::Challenge, "pw", seconds(0), true},
                                           AuthCase{1, Form::Challenge, "pw", seconds(0), true},
                                           AuthCase{2, Form::Challenge, "pw", seconds(0), true},
                                           AuthCase{2, Form::Challenge, "wrong", seconds(0),
                                                    false}));

TEST(DarkPlacesRcon, MalformedSecureRequestsAreDroppedQuietly) {
    TestServer server(dpConfig(0));
    UdpClient client;
    const std::string hash = hmacMd4("pw", "x");
    for (const std::string& request :
         {oob + "srcon", oob + "srcon HMAC-MD4 ", oob + "srcon HMAC-MD4 TIME",
          oob + "srcon HMAC-MD4 TIME " + hash, oob + "srcon HMAC-MD4 TIME " + hash + " ",
          oob + "srcon HMAC-MD4 TIME " + hash + " 12345", oob + "srcon HMAC-MD4 CHALLENGE " + hash,
          oob + "srcon HMAC-MD4 CHALLENGE " + hash + " nochallenge timelimit",
          oob + "srcon HMAC-MD5 TIME " + hash + " 1 timelimit",
          oob + "srcon HMAC-MD4 TIME " + hash.substr(0, 15) + " 1 timelimit", oob + "rcon",
          oob + "rcon pw", oob + "rcon  timelimit"}) {
        SCOPED_TRACE(request);
        EXPECT_TRUE(ask(server, client, request).empty());
    }
    EXPECT_EQ(ask(server, client, oob + "rcon pw timelimit").at(0).bytes, printedTimelimit);
}

TEST(DarkPlacesRcon, EmptyPasswordRefusesEverything) {
    Config config = dpConfig(0);
    config.rconPassword.clear();
    TestServer server(config);
    UdpClient client;
    EXPECT_TRUE(ask(server, client, oob + "rcon  timelimit").empty());
    EXPECT_TRUE(ask(server, client,
                    secureRconRequest("CHALLENGE", "", challengeOf(server, client), "timelimit"))
                    .empty());
}

TEST(DarkPlacesRcon, AChallengeServesItsSenderOnce) {
    TestServer server(dpConfig(2));
    UdpClient client;
    UdpClient neighbour; // same host, another port
    const std::string challenge = challengeOf(server, client);
    const std::string request = secureRconRequest("CHALLENGE", "pw", challenge, "timelimit");
    // Neither a wrong signature nor another port uses it up.
    EXPECT_TRUE(ask(server, client, secureRconRequest("CHALLENGE", "nope", challenge, "timelimit"))
                    .empty());
    EXPECT_TRUE(ask(server, neighbour, request).empty());
    ASSERT_EQ(ask(server, client, request).size(), 1u);
    EXPECT_TRUE(ask(server, client, request).empty());
    EXPECT_NE(challengeOf(server, client), challenge);
}

// The signature covers every byte to the end of the datagram, and zero bytes separate commands.
TEST(DarkPlacesRcon, ZeroBytesSeparateSignedCommands) {
    TestServer server(dpConfig(1));
    UdpClient client;
    const std::string stamp = rconTime(std::chrono::system_clock::now());
    EXPECT_TRUE(
        ask(server, client, secureRconRequest("TIME", "pw", stamp, "timelimit") + '\0').empty());
    const auto reply = ask(
        server, client, secureRconRequest("TIME", "pw", stamp, "timelimit\0 frob\0\0rcon_secure"s));
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_EQ(reply[0].bytes,
              printedTimelimit + "Unknown command \"frob\"\n\"rcon_secure\" is \"1\" [\"1\"]\n");
}

TEST(DarkPlacesRcon, ZeroBytesSeparatePlainCommands) {
    TestServer server(dpConfig(0));
    UdpClient client;
    EXPECT_EQ(consoleText(Game::DarkPlaces, ask(server, client, oob + "rcon pw set a 1\0a\0"s)),
              "\"a\" is \"1\" [\"1\"]\n");
}

TEST(DarkPlacesRcon, LongOutputComesInFullDatagramsWithoutAZeroByte) {
    Config config = dpConfig(0);
    config.cvars = generateCvars(2221);
    TestServer server(config);
    UdpClient client;
    const auto reply = ask(server, client, oob + "rcon pw cvarlist");
    ASSERT_GT(reply.size(), 100u);
    for (std::size_t i = 0; i + 1 < reply.size(); ++i) {
        ASSERT_EQ(reply[i].bytes.size(), 1399u) << i;
    }
    const std::string text = consoleText(Game::DarkPlaces, reply);
    EXPECT_EQ(text.find('\0'), std::string::npos);
    EXPECT_GT(text.size(), 185000u);
    EXPECT_LT(text.size(), 195000u);
    EXPECT_TRUE(text.starts_with("generated_0000 is \"0\" [\"0\"] generated variable number 0"))
        << text.substr(0, 80);
    EXPECT_TRUE(text.ends_with("\n2221 cvar(s)\n"));
    EXPECT_EQ(ask(server, client, oob + "rcon pw set quiet 1").at(0).bytes, oob + "n");
}

} // namespace
} // namespace kestrun::testserver::test
