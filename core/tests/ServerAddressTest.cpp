// SPDX-License-Identifier: GPL-3.0-or-later
// One server as both programs keep, compare and print it.
#include "kestrun/core/ServerAddress.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace kestrun::core;

// Checks ServerAddress as text and in comparisons. storedForm writes host, port and game code,
// serverFromStoredForm reads that back, and hostPort prints it without the game. Three comparisons
// of differing strictness and isEmpty are then tried on pairs and on incomplete addresses.
TEST(ServerAddress, StoredFormAndPrintingReadBack) {
    struct Case {
        ServerAddress server;
        const char* stored;
        const char* printed;
    };
    const std::vector<Case> cases = {
        {{"127.0.0.1", 27960, GameType::Quake3}, "127.0.0.1:27960:Q3", "127.0.0.1:27960"},
        {{"10.0.0.1", 27500, GameType::QuakeWorld}, "10.0.0.1:27500:QW", "10.0.0.1:27500"},
        {{"host.example", 27910, GameType::Quake2}, "host.example:27910:Q2", "host.example:27910"},
        {{"::1", 26000, GameType::DarkPlaces}, "[::1]:26000:DP", "[::1]:26000"},
        {{"Example.org", 1, GameType::Unknown}, "Example.org:1:??", "Example.org:1"},
        {{"fe80::1%eth0", 65535, GameType::Unknown},
         "[fe80::1%eth0]:65535:??",
         "[fe80::1%eth0]:65535"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.server.storedForm(), c.stored);
        EXPECT_EQ(c.server.hostPort(), c.printed);
        // The round trip must give an equal server, with the host's case and an IPv6 zone such as
        // %eth0 kept and the brackets gone.
        EXPECT_EQ(serverFromStoredForm(c.stored), c.server) << c.stored;
    }
}

TEST(ServerAddress, OnlyAWholeStoredFormIsAServer) {
    using namespace std::literals;
    // Each text breaks one part of the form: a field missing or left over, a code too long or too
    // short, a port outside 1 to 65535, or a host that cannot be one. Brackets are for IPv6 only,
    // so "[host]" fails.
    for (std::string_view text : {
             ""sv,
             "127.0.0.1"sv,
             "127.0.0.1:27960"sv,
             "127.0.0.1:27960:Q3:secret"sv, // a history entry: the password is no part of it
             "127.0.0.1:27960:Q3x"sv,
             "127.0.0.1:27960:Q"sv,
             "127.0.0.1:0:Q3"sv,
             "127.0.0.1:70000:Q3"sv,
             "127.0.0.1:-1:Q3"sv,
             ":27960:Q3"sv,
             "host name:27960:Q3"sv,
             "127.0.0.1\0evil:27960:Q3"sv,
             "::1:26000:DP"sv, // without brackets an IPv6 address's colons are the fields'
             "[host]:27960:Q3"sv,
         }) {
        EXPECT_EQ(serverFromStoredForm(text), std::nullopt) << text;
    }
    // The code is read as the history's reader reads it: by its game letter.
    EXPECT_EQ(serverFromStoredForm("host:27960:q3"),
              (ServerAddress{"host", 27960, GameType::Quake3}));
}

TEST(ServerAddress, SameServerTakesAGameNotKnownForAnyGame) {
    struct Case {
        ServerAddress left, right;
        bool equal, sameEndpoint, sameServer;
    };
    const ServerAddress q3{"host", 27960, GameType::Quake3};
    // == wants all three fields identical, so "HOST" differs from "host". sameEndpoint ignores the
    // host's letter case and the game. sameServer also wants the games to agree, where Unknown
    // agrees with any; Quake3 against DarkPlaces on one port is therefore one endpoint but two
    // servers. The Unknown pair stands in both orders because the answer must not depend on the
    // side.
    const std::vector<Case> cases = {
        {q3, q3, true, true, true},
        {q3, {"HOST", 27960, GameType::Quake3}, false, true, true},
        {q3, {"host", 27960, GameType::Unknown}, false, true, true},
        {{"host", 27960, GameType::Unknown}, q3, false, true, true},
        {q3, {"host", 27960, GameType::DarkPlaces}, false, true, false},
        {q3, {"host", 27961, GameType::Quake3}, false, false, false},
        {q3, {"other", 27960, GameType::Quake3}, false, false, false},
        {q3, {"host.", 27960, GameType::Unknown}, false, false, false},
    };
    for (const Case& c : cases) {
        const std::string both = c.left.storedForm() + " and " + c.right.storedForm();
        EXPECT_EQ(c.left == c.right, c.equal) << both;
        EXPECT_EQ(c.left.sameEndpoint(c.right), c.sameEndpoint) << both;
        EXPECT_EQ(c.left.sameServer(c.right), c.sameServer) << both;
    }
}

TEST(ServerAddress, EmptyWithoutAnAddressOrAPort) {
    EXPECT_TRUE(ServerAddress{}.isEmpty());
    // The extra parentheses keep the commas inside the braces from splitting the macro's argument.
    // A missing host or port 0 is enough to be empty, while an unknown game is not.
    EXPECT_TRUE((ServerAddress{"host", 0, GameType::Quake3}.isEmpty()));
    EXPECT_TRUE((ServerAddress{"", 27960, GameType::Quake3}.isEmpty()));
    EXPECT_FALSE((ServerAddress{"host", 27960, GameType::Unknown}.isEmpty()));
}

} // namespace
