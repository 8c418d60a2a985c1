// SPDX-License-Identifier: GPL-3.0-or-later
#include "Password.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace kestrun::query {
namespace {

// Tests where the rcon password comes from and which ones are refused: the first line of a file,
// else the environment value, else an empty password without an error. This fixture gives a test
// its own directory under the system's temporary path, named after the running test, and removes
// it afterwards. Its write helper uses one fixed file name in binary mode, so a second call in the
// same test replaces the first content, and line endings reach the file unchanged.
class PasswordFile : public ::testing::Test {
protected:
    void SetUp() override {
        directory_ = std::filesystem::temp_directory_path() /
                     ("kestrun-query-password-" +
                      std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(directory_);
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    std::string write(const std::string& content) {
        std::filesystem::path path = directory_ / "password";
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    std::filesystem::path directory_;
};

TEST(Password, FirstLineDropsLfOrCrLf) {
    // Only the line ending goes: a blank before it and a carriage return inside the line belong to
    // the password. A carriage return at the very end is dropped even without a newline. The UTF-8
    // byte order mark EF BB BF is removed at the start and kept elsewhere.
    EXPECT_EQ(firstLine(""), "");
    EXPECT_EQ(firstLine("secret"), "secret");
    EXPECT_EQ(firstLine("secret\n"), "secret");
    EXPECT_EQ(firstLine("secret\r\n"), "secret");
    EXPECT_EQ(firstLine("secret\r\nsecond\n"), "secret");
    EXPECT_EQ(firstLine("sec ret \n"), "sec ret ");
    EXPECT_EQ(firstLine("se\rcret\n"), "se\rcret");
    EXPECT_EQ(firstLine("secret\r"), "secret");
    EXPECT_EQ(firstLine("\xef\xbb\xbfsecret\r\n"), "secret");
    EXPECT_EQ(firstLine("se\xef\xbb\xbf"), "se\xef\xbb\xbf");
    EXPECT_EQ(firstLine("\nsecret"), "");
    EXPECT_EQ(firstLine("\r\n"), "");
}

TEST(Password, EnvironmentOrNothing) {
    PasswordResult result = loadPassword(std::nullopt, "from-env");
    EXPECT_EQ(result.password, "from-env");
    EXPECT_TRUE(result.error.empty());
    // A null pointer stands for an unset variable. That is no error here, just an empty password.
    result = loadPassword(std::nullopt, nullptr);
    EXPECT_EQ(result.password, "");
    EXPECT_TRUE(result.error.empty());
}

TEST_F(PasswordFile, FileWinsOverEnvironment) {
    PasswordResult result = loadPassword(write("from-file\r\nnext line\n"), "from-env");
    EXPECT_EQ(result.password, "from-file");
    EXPECT_TRUE(result.error.empty());
    // An empty file still counts as the chosen source, so the result is an empty password and not
    // the one from the environment.
    result = loadPassword(write(""), "from env");
    EXPECT_EQ(result.password, "");
    EXPECT_TRUE(result.error.empty());
}

TEST_F(PasswordFile, LongFirstLineIsRefusedWithoutShowingIt) {
    const std::string longest(63, 'x');
    EXPECT_EQ(loadPassword(write(longest + "\n"), nullptr).password, longest);
    // 63 characters are accepted and this has 64. The final "yz" occurs once, at the end, so
    // finding it in the error would mean that the password was echoed. The environment value has
    // the same limit.
    const std::string tooLong = std::string(63, 'y') + "z";
    PasswordResult result = loadPassword(write(tooLong + "\n"), nullptr);
    EXPECT_EQ(result.password, "");
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(result.error.find("yz"), std::string::npos);
    result = loadPassword(std::nullopt, tooLong.c_str());
    EXPECT_FALSE(result.error.empty());
    result = loadPassword(write(std::string(100000, 'q')), nullptr);
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(result.error.find("qq"), std::string::npos);
}

// A server splits an rcon request into words: these could never match, so they are not sent.
TEST_F(PasswordFile, PasswordsAServerCanNeverMatchAreRefusedWithoutShowingThem) {
    // The length 5 keeps the NUL inside the first string, which would otherwise end at "ab". The
    // newline is appended after it, so the NUL is part of the first line and has to be refused,
    // not treated as its end.
    for (const std::string& bad : {std::string("ab\0cd", 5), std::string("two words"),
                                   std::string("tab\there"), std::string("del\x7f")}) {
        PasswordResult result = loadPassword(write(bad + "\n"), nullptr);
        EXPECT_FALSE(result.error.empty()) << bad;
        EXPECT_EQ(result.password, "");
        EXPECT_EQ(result.error.find(bad), std::string::npos) << result.error;
    }
}

TEST_F(PasswordFile, UnreadableFileIsAnError) {
    // A file that was asked for but cannot be read does not fall back to the environment: the
    // password stays empty. The error has to contain "missing", the file's name. A directory given
    // as the file fails in the same way.
    PasswordResult result = loadPassword((directory_ / "missing").string(), "from env");
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(result.password, "");
    EXPECT_NE(result.error.find("missing"), std::string::npos) << result.error;
    result = loadPassword(directory_.string(), "from env");
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(result.password, "");
}

} // namespace
} // namespace kestrun::query
