// SPDX-License-Identifier: GPL-3.0-or-later
// QuakeWorld rcon to a server at either sv_crypt_rcon, over real UDP to the test server: the
// operator never names the mode.
#include "ExchangeFixture.h"

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace kestrun_test {
namespace {

const std::string kRefusal = kQwHead + "Bad rcon_password.\n";
const std::string kPlainHead = "\xff\xff\xff\xffrcon secret ";

ts::Config quakeworld(int crypt) {
    ts::Config config = config_for(ts::Game::QuakeWorld);
    config.quakeWorldCryptRcon = crypt;
    config.consoleReplies = {{"echo one", "one\n"}, {"echo two", "two\n"}};
    return config;
}

bool plain(const std::string& request) {
    return request.starts_with(kPlainHead);
}

struct ModeCase {
    const char* name;
    int crypt;
    std::size_t firstRequests; // what the first command costs
    bool crypted;              // the request the server took
};

void PrintTo(const ModeCase& c, std::ostream* out) {
    *out << c.name;
}

class RconModes : public Exchange, public testing::WithParamInterface<ModeCase> {};

// The first command finds the mode; the second goes at once in the mode found.
TEST_P(RconModes, TheFirstCommandFindsTheModeAndTheSecondCostsOneRequest) {
    const ModeCase& c = GetParam();
    start(quakeworld(c.crypt));
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(text(handle.rcon("echo one")), kQwHead + "one\n");
    const auto took = std::chrono::steady_clock::now() - before;
    std::vector<std::string> requests = server->requests();
    ASSERT_EQ(requests.size(), c.firstRequests);
    EXPECT_TRUE(plain(requests.front())) << "plain goes first to a server never answered";
    EXPECT_EQ(plain(requests.back()), !c.crypted);
    if (c.crypted) {
        EXPECT_EQ(requests.back().find("secret"), std::string::npos);
        // Paced past mvdsv's one-second sv_rconlim window, so its limit cannot refuse both.
        EXPECT_GE(took, std::chrono::seconds(1));
    }

    server->clearRequests();
    EXPECT_EQ(text(handle.rcon("echo two")), kQwHead + "two\n");
    requests = server->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(plain(requests.front()), !c.crypted);
}

INSTANTIATE_TEST_SUITE_P(QuakeWorld, RconModes,
                         testing::Values(ModeCase{"Plain", 0, 1, false},
                                         ModeCase{"Crypted", 1, 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A wrong password is refused in both modes; only then is it a refusal, and it teaches nothing:
// the next command starts plain again.
TEST_P(RconModes, AWrongPasswordIsRefusedAfterBothModes) {
    start(quakeworld(GetParam().crypt));
    handle.set_rcon_password("wrong");
    for (int round = 0; round < 2; ++round) {
        server->clearRequests();
        EXPECT_EQ(text(handle.rcon("echo one")), kRefusal);
        const std::vector<std::string> requests = server->requests();
        ASSERT_EQ(requests.size(), 2u) << "round " << round;
        EXPECT_TRUE(requests[0].starts_with("\xff\xff\xff\xffrcon wrong ")) << "round " << round;
        EXPECT_EQ(requests[1].find("wrong"), std::string::npos) << "round " << round;
    }
}

// A server whose mode changes (an operator sets sv_crypt_rcon on the console) costs one more
// refusal, and its new mode is remembered in turn; another handle to it knows it too.
TEST_F(Exchange, ATurnedModeIsFoundAgainAndKnownToEveryHandle) {
    start(quakeworld(1));
    ASSERT_EQ(text(handle.rcon("echo one")), kQwHead + "one\n");
    CQServer other(static_cast<int>(ts::Game::QuakeWorld), "127.0.0.1", server->port(), "secret");
    server->clearRequests();
    EXPECT_EQ(text(other.rcon("echo two")), kQwHead + "two\n");
    EXPECT_EQ(server->requests().size(), 1u);

    server->setConfig(quakeworld(0));
    server->clearRequests();
    EXPECT_EQ(text(handle.rcon("echo one")), kQwHead + "one\n");
    std::vector<std::string> requests = server->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(plain(requests[0]));
    EXPECT_TRUE(plain(requests[1]));
    server->clearRequests();
    EXPECT_EQ(text(other.rcon("echo two")), kQwHead + "two\n");
    requests = server->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(plain(requests[0]));
}

// Silence is no refusal: a command that got no answer is not sent again in the other mode.
TEST_F(Exchange, SilenceIsNotTriedInTheOtherMode) {
    start(quakeworld(1));
    server->setFaults(ts::silence());
    EXPECT_EQ(handle.rcon("echo one"), nullptr);
    EXPECT_EQ(server->requests().size(), 1u);
}

// A refusal followed by silence in the other mode is still the refusal the server gave.
TEST_F(Exchange, ARefusalThenSilenceIsTheRefusal) {
    start(quakeworld(0));
    server->scriptReplies({{kRefusal}});
    server->scriptReplies({});
    EXPECT_EQ(text(handle.rcon("echo one")), kRefusal);
    EXPECT_EQ(server->requests().size(), 2u);
}

} // namespace
} // namespace kestrun_test
