// SPDX-License-Identifier: GPL-3.0-or-later
// mvdsv at sv_crypt_rcon 1, its own default: the library and kestrun-query reach its console
// without being told the mode. Its sv_rconlim is ktx's 3 (each request counts twice), so that the
// refused plain request and the crypted one after it pass only when paced apart.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "RealServer.h"
#include "kestrun/CQServer.h"
#include "support/ChildProcess.h"

#ifndef KESTRUN_QUERY_EXECUTABLE
#error "KESTRUN_QUERY_EXECUTABLE must name the kestrun-query executable"
#endif

namespace kestrun::realservers {
namespace {

using namespace std::chrono_literals;

constexpr int kQuakeWorld = 1;
const std::string kQwHead = "\xff\xff\xff\xffn";

class CryptedRcon : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = std::make_unique<RealServer>(Game::QuakeWorld, LaunchOptions{.cryptRcon = 1});
        server_->WaitUntilReady();
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(server_->Ready()) << server_->Problem();
        // A window of sv_rconlim of its own for each case.
        std::this_thread::sleep_for(1200ms);
    }
    void TearDown() override {
        if (HasFailure())
            std::cerr << server_->Problem();
    }

    static std::string Text(const char* reply) { return reply ? reply : "<null>"; }

    // The requests the server refused so far, as its log tells them.
    static std::size_t Refusals() {
        const std::string log = server_->LogTail(100000);
        std::size_t count = 0;
        for (std::size_t at = log.find("Bad rcon from"); at != std::string::npos;
             at = log.find("Bad rcon from", at + 1))
            ++count;
        return count;
    }

    static inline std::unique_ptr<RealServer> server_;
};

// The first command costs a refused plain request, the next goes crypted at once; quoted words
// are digested as mvdsv splits them, or it would refuse the command.
TEST_F(CryptedRcon, TheLibraryTakesTheModeItFinds) {
    CQServer handle(kQuakeWorld, "127.0.0.1", server_->port(), kRconPassword);
    handle.set_timeout(2);
    const std::size_t before = Refusals();
    const char* shown = handle.rcon("hostname");
    EXPECT_EQ(Text(shown), kQwHead + "\"hostname\" is \"" + quakeworld::kHostname + "\"\n");
    const std::size_t refused = Refusals();
    EXPECT_EQ(refused, before + 1) << "the first command's plain request";
    std::this_thread::sleep_for(1200ms);
    EXPECT_EQ(Text(handle.rcon("echo \"two  words\"   //  not digested")),
              kQwHead + "two words \n");
    EXPECT_EQ(Refusals(), refused) << "the second command went plain first again";
}

TEST_F(CryptedRcon, AWrongPasswordIsRefused) {
    CQServer handle(kQuakeWorld, "127.0.0.1", server_->port(), kWrongPassword);
    EXPECT_EQ(Text(handle.rcon("hostname")), kQwHead + "Bad rcon_password.\n");
}

TEST_F(CryptedRcon, KestrunQueryTakesIt) {
    const query::test::ChildResult result = query::test::runChild(
        KESTRUN_QUERY_EXECUTABLE, {"--type", "qw", server_->Address(), "rcon", "hostname"},
        {"PATH=/usr/bin:/bin", "LC_ALL=C", std::string("KESTRUN_RCON_PASSWORD=") + kRconPassword});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, "\"hostname\" is \"" + std::string(quakeworld::kHostname) + "\"\n");
}

} // namespace
} // namespace kestrun::realservers
