// SPDX-License-Identifier: GPL-3.0-or-later
// DarkPlaces (type 4): Quake 3 style status, and secure rcon that never sends the password.
#include "kestrun/CQServer.h"

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nettle/hmac.h>
#include <nettle/md4.h>

#include "ExchangeFixture.h"

namespace {

using namespace kestrun_test;
using namespace std::string_literals;

const std::string kPrefix = "\xff\xff\xff\xff";
const std::string kDpHead = kPrefix + "n";

std::string hmac_md4(const std::string& key, const std::string& message) {
    md4_ctx outer, inner, state;
    hmac_set_key(&outer, &inner, &state, &nettle_md4, key.size(),
                 reinterpret_cast<const std::uint8_t*>(key.data()));
    hmac_update(&state, &nettle_md4, message.size(),
                reinterpret_cast<const std::uint8_t*>(message.data()));
    std::uint8_t digest[MD4_DIGEST_SIZE];
    hmac_digest(&outer, &inner, &state, &nettle_md4, sizeof digest, digest);
    return std::string(reinterpret_cast<char*>(digest), sizeof digest);
}

class DarkPlaces : public Exchange {
protected:
    void SetUp() override {
        start(ts::Game::Quake3);
        handle.set_type(4);
        handle.set_rcon_password("rcontest");
    }

    void expect_password_never_sent() {
        for (const std::string& request : server->requests())
            EXPECT_EQ(request.find("rcontest"), std::string::npos);
    }
};

TEST_F(DarkPlaces, StatusIsAskedAndReadTheQuake3Way) {
    ASSERT_NE(handle.get_status(), nullptr);
    EXPECT_EQ(server->requests(), (std::vector<std::string>{kPrefix + "getstatus\0"s}));
    EXPECT_STREQ(handle.players[0].name, "^1Red\x1b\xe9");
    EXPECT_STREQ(handle.get_key("mapname"), "q3dm17");
    EXPECT_EQ(handle.get_type(), 4);
}

// The server hands out a challenge (more data may follow its zero byte); the command goes out with
// HMAC-MD4(password, "CHALLENGE COMMAND") in place of the password, and the reply's repeated heads
// are dropped.
TEST_F(DarkPlaces, RconAnswersAChallengeWithItsDigest) {
    server->scriptReplies({{kPrefix + "challenge abc\0vlen\0"s}});
    server->scriptReplies({{kDpHead + "first part, "}, {kDpHead + "second part\n"}});
    EXPECT_EQ(text(handle.rcon("status")), kDpHead + "first part, second part\n");
    const std::vector<std::string> requests = server->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], kPrefix + "getchallenge");
    EXPECT_EQ(requests[1], kPrefix + "srcon HMAC-MD4 CHALLENGE " +
                               "\xa7\x7b\xcc\xff\x94\x9e\x0d\x90\x3e\xee\x66\x0e\x0d\xb1\x05\xdc"s +
                               " abc status");
    expect_password_never_sent();
}

// A server that hands out no challenge gets the time-based form, salted with the Unix time.
TEST_F(DarkPlaces, RconFallsBackToTheTimeWithoutAChallenge) {
    server->scriptReplies({}); // getchallenge goes unanswered
    server->scriptReplies({{kDpHead + "done\n"}});
    EXPECT_EQ(text(handle.rcon("status")), kDpHead + "done\n");
    const std::vector<std::string> requests = server->requests();
    ASSERT_EQ(requests.size(), 2u);
    const std::string head = kPrefix + "srcon HMAC-MD4 TIME ";
    ASSERT_EQ(requests[1].rfind(head, 0), 0u);
    const std::string rest = requests[1].substr(head.size() + 17); // behind the digest and a blank
    const std::string time = rest.substr(0, rest.find(' '));
    EXPECT_EQ(rest.substr(time.size()), " status");
    EXPECT_EQ(requests[1].substr(head.size(), 16), hmac_md4("rcontest", time + " status"));
    const double sent = std::strtod(time.c_str(), nullptr);
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_LT(std::abs(now - sent), 5.0);        // DarkPlaces rejects more skew
    EXPECT_EQ(time.size() - time.find('.'), 7u); // SECONDS.MICROS
    expect_password_never_sent();
}

struct SignedReplyCase {
    const char* name;
    std::vector<std::string> datagrams; // what follows the signed command
    std::string expected;
};

void PrintTo(const SignedReplyCase& c, std::ostream* out) {
    *out << c.name;
}

class DarkPlacesOutput : public DarkPlaces, public testing::WithParamInterface<SignedReplyCase> {};

// Only the command's output is its reply: a challenge that comes late (a second copy, or one
// delayed past the wait for it) is no output, and an empty datagram says nothing, first or later.
TEST_P(DarkPlacesOutput, IsTheCommandsOutputAlone) {
    server->scriptReplies({{kPrefix + "challenge abc\0"s}});
    std::vector<ts::Datagram> datagrams;
    for (const std::string& bytes : GetParam().datagrams)
        datagrams.push_back({bytes});
    server->scriptReplies(datagrams);
    EXPECT_EQ(text(handle.rcon("status")), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Datagrams, DarkPlacesOutput,
    testing::Values(
        SignedReplyCase{"ChallengeBeforeTheOutput",
                        {kPrefix + "challenge abc\0"s, kDpHead + "output\n"},
                        kDpHead + "output\n"},
        SignedReplyCase{"ChallengeBetweenTheDatagrams",
                        {kDpHead + "one, ", kPrefix + "challenge xyz\0"s, kDpHead + "two\n"},
                        kDpHead + "one, two\n"},
        SignedReplyCase{"EmptyDatagramFirst", {"", kDpHead + "output\n"}, kDpHead + "output\n"},
        SignedReplyCase{"EmptyDatagramBetween",
                        {kDpHead + "one, ", "", kDpHead + "two\n"},
                        kDpHead + "one, two\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The challenge the handle waited for in vain arrives while it waits for the command's output.
TEST_F(DarkPlaces, AChallengeTooLateForItsWaitIsNoOutput) {
    handle.set_timeout(1);
    server->scriptReplies({{kPrefix + "challenge abc\0"s, 1200ms}});
    server->scriptReplies({{kDpHead + "done\n", 400ms}});
    EXPECT_EQ(text(handle.rcon("status")), kDpHead + "done\n");
}

// DarkPlaces answers a wrong password with silence, as it does plain rcon.
TEST_F(DarkPlaces, WrongPasswordIsNoReply) {
    server->scriptReplies({{kPrefix + "challenge abc\0"s}});
    server->scriptReplies({});
    EXPECT_EQ(handle.rcon("status"), nullptr);
    std::size_t length = 1;
    bool cut = true;
    EXPECT_EQ(handle.get_reply(length, cut), nullptr);
}

} // namespace
