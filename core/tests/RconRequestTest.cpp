// SPDX-License-Identifier: GPL-3.0-or-later
// The longest command that a handle sends whole, checked against what the test server receives.
#include "kestrun/core/RconRequest.h"

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "kestrun/CQServer.h"
#include "kestrun/testserver/TestServer.h"

namespace {

using namespace std::chrono_literals;
namespace core = kestrun::core;
namespace ts = kestrun::testserver;
using core::GameType;

// The command the server received in the one rcon request it got.
std::string receivedCommand(GameType type, const std::string& command) {
    ts::Config config = ts::demoConfig(static_cast<ts::Game>(core::libraryCode(type)));
    ts::TestServer server(config);
    CQServer handle(core::libraryCode(type), "127.0.0.1", server.port(), "secret");
    handle.set_timeout(1);
    handle.rcon(command.c_str());
    std::string sent;
    for (const std::string& request : server.requests()) {
        if (request.starts_with("\xff\xff\xff\xffrcon secret ")) {
            sent = request.substr(16);
            if (sent.ends_with('\0'))
                sent.pop_back();
        } else if (request.starts_with("\xff\xff\xff\xffsrcon HMAC-MD4 CHALLENGE ")) {
            // The digest is 16 bytes of anything; the challenge and the command follow it.
            std::string after = request.substr(29 + 16 + 1);
            sent = after.substr(after.find(' ') + 1);
        }
    }
    return sent;
}

std::string commandOf(std::size_t length) {
    return "echo " + std::string(length - 6, 'x') + "Z";
}

TEST(RconRequest, TheLongestCommandArrivesWholeAndOneMoreByteDoesNot) {
    std::size_t plain = core::longestRconCommand(GameType::Quake3, 6);
    EXPECT_EQ(receivedCommand(GameType::Quake3, commandOf(plain)), commandOf(plain));
    EXPECT_EQ(receivedCommand(GameType::Quake3, commandOf(plain + 1)).size(), plain);
    EXPECT_EQ(core::longestRconCommand(GameType::Quake2, 7), plain - 1); // the password travels
    EXPECT_EQ(core::longestRconCommand(GameType::QuakeWorld, 9000), 0u);
}

// The secure request carries no password, and the rule leaves room for the longest challenge.
TEST(RconRequest, DarkPlacesSecureCommandsArriveWhole) {
    std::size_t secure = core::longestRconCommand(GameType::DarkPlaces, 6);
    EXPECT_EQ(core::longestRconCommand(GameType::DarkPlaces, 60), secure);
    EXPECT_GT(secure, 8000u);
    EXPECT_EQ(receivedCommand(GameType::DarkPlaces, commandOf(secure)), commandOf(secure));
}

// A quoted stretch with a blank is lost only on the games that rebuild the command from its words.
TEST(RconRequest, QuotedBlanksOnlyTroubleTheGamesThatDropQuotes) {
    const std::string quake2 = "Quake 2 servers cannot take a value with blanks over rcon: they "
                               "rebuild the command from its words, without its quotes.";
    const struct {
        std::string_view command;
        GameType type;
        std::string problem;
    } cases[] = {
        {"set hostname \"two words\"", GameType::Quake2, quake2},
        {"set hostname \"a\tb\"", GameType::Quake2, quake2},
        {"hostname \"My Server\"", GameType::QuakeWorld,
         "QuakeWorld" + quake2.substr(std::string_view("Quake 2").size())},
        {"set hostname \"two words\"", GameType::Quake3, ""},
        {"set hostname \"two words\"", GameType::DarkPlaces, ""},
        {"set hostname \"one\" two", GameType::Quake2, ""},
        {"say two words", GameType::Quake2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(core::quotedBlanksProblem(c.command, c.type), c.problem);
    }
}

} // namespace
