// SPDX-License-Identifier: GPL-3.0-or-later
// Which rcon passwords can reach a server whole.
#include "kestrun/core/PasswordRule.h"

#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include "kestrun/CQServer.h"
#include "kestrun/testserver/TestServer.h"

namespace {

namespace ts = kestrun::testserver;

TEST(PasswordRule, BlanksControlsAndOverlongPasswordsCanNeverMatch) {
    struct Case {
        std::string password;
        bool sendable;
    };
    const Case cases[] = {{"", true},
                          {"se:cret-\xe9!", true},
                          {std::string(63, 'x'), true},
                          {std::string(64, 'x'), false},
                          {"two words", false},
                          {"tab\there", false},
                          {std::string("zero\0byte", 9), false},
                          {"line\n", false},
                          {"del\x7f", false}};
    for (const Case& c : cases) {
        std::string problem = kestrun::core::passwordProblem(c.password);
        EXPECT_EQ(problem.empty(), c.sendable) << c.password;
        if (!c.password.empty()) {
            EXPECT_EQ(problem.find(c.password), std::string::npos) << "shows the password";
        }
    }
}

// The rule is the handle's: a command it allows reaches the server whole, one byte more would go
// out cut, so the rule refuses it.
TEST(PasswordRule, CommandsLongerThanOneRequestAreRefusedNotCut) {
    struct Case {
        std::string password;
        std::size_t length; // of the command
        bool sendable;
    };
    // "\xff\xff\xff\xffrcon PASSWORD COMMAND" in 8191 bytes.
    const Case cases[] = {{"secret", 8175, true},
                          {"secret", 8176, false},
                          {std::string(63, 'p'), 8118, true},
                          {std::string(63, 'p'), 8119, false},
                          {"secret", 100000, false}};
    ts::Config config = ts::demoConfig(ts::Game::Quake3);
    ts::TestServer server(config);
    auto handle = std::make_unique<CQServer>(3, "127.0.0.1", server.port(), "");
    handle->set_timeout(1);
    for (const Case& c : cases) {
        const std::string command(c.length, 'c');
        std::string problem = kestrun::core::rconCommandProblem(c.password, command);
        EXPECT_EQ(problem.empty(), c.sendable) << c.password.size() << " " << c.length;
        EXPECT_EQ(problem.find(c.password), std::string::npos) << "shows the password";

        server.clearRequests();
        handle->set_rcon_password(c.password.c_str());
        handle->rcon(command.c_str());
        ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(2)));
        const std::string whole = "\xff\xff\xff\xffrcon " + c.password + " " + command + '\0';
        EXPECT_EQ(server.requests()[0] == whole, c.sendable)
            << c.password.size() << " " << c.length;
    }
}

} // namespace
