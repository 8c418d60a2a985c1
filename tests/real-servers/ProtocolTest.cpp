// OpenArena answering on ::1 alone, and the main() that starts the servers of this program.
#include <gtest/gtest.h>

#include <string>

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

} // namespace
} // namespace kestrun::realservers

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new kestrun::realservers::ProtocolServers);
    return RUN_ALL_TESTS();
}
