// Which rcon passwords can reach a server whole.
#include "kestrun/core/PasswordRule.h"

#include <gtest/gtest.h>

namespace {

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

} // namespace
