// SPDX-License-Identifier: GPL-3.0-or-later
// The test server's check of mvdsv's crypted rcon, against digests the real mvdsv accepted.
#include "CryptedRcon.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace kestrun::testserver::test {
namespace {

using std::chrono::seconds;

// Made by the library and taken by mvdsv 0.35 at sv_crypt_rcon 1, rcon_password SECRET, at
// Unix time 0x6B3BE4B1 ("B1E43B6B00000000").
const std::string kField = "08149F83DBF60938AD76EE843A8499A22E657861B1E43B6B00000000";
const std::chrono::system_clock::time_point kSent{seconds(0x6B3BE4B1)};

TEST(CryptedRcon, TakesWhatMvdsvTakesAndNothingElse) {
    const struct {
        const char* what;
        std::string password;
        std::string field;
        std::string command;
        seconds late;
        bool accepted;
    } cases[] = {
        {"as mvdsv took it", "SECRET", kField, "k_test", seconds(0), true},
        {"the same words written otherwise", "SECRET", kField, " k_test // note", seconds(0), true},
        {"a minute late", "SECRET", kField, "k_test", seconds(60), true},
        {"a minute early", "SECRET", kField, "k_test", seconds(-60), true},
        {"over a minute late", "SECRET", kField, "k_test", seconds(61), false},
        {"over a minute early", "SECRET", kField, "k_test", seconds(-61), false},
        {"another command", "SECRET", kField, "k_test2", seconds(0), false},
        {"another password", "SECRET2", kField, "k_test", seconds(0), false},
        {"no password set", "", kField, "k_test", seconds(0), false},
        {"the plain password", "SECRET", "SECRET", "k_test", seconds(0), false},
        {"lower-case digest", "SECRET", "08149f83dbf60938ad76ee843a8499a22e657861B1E43B6B00000000",
         "k_test", seconds(0), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cryptedRconAccepted(c.password, c.field, c.command, kSent + c.late), c.accepted)
            << c.what;
    }
}

} // namespace
} // namespace kestrun::testserver::test
