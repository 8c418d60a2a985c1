// SPDX-License-Identifier: GPL-3.0-or-later
// The per-server record of commands: where it lives, what one entry holds, what it never holds.
#include "kestrun/core/CommandLog.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

using namespace kestrun::core;
namespace fs = std::filesystem;

// An environment variable set (or unset) for one test, put back after it.
class EnvironmentValue {
public:
    EnvironmentValue(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        Set(value);
    }
    ~EnvironmentValue() { Set(old_); }

private:
    void Set(const std::optional<std::string>& value) {
        if (value)
            ::setenv(name_, value->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    const char* name_;
    std::optional<std::string> old_;
};

class CommandLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kestrun-log-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        folder_ = root_ / "state" / "kestrun";
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string Read(const ServerAddress& server) const {
        std::ifstream in(commandLogFile(folder_, server), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path root_;
    fs::path folder_;
    const ServerAddress server_{"127.0.0.1", 27960, GameType::Quake3};
    // 2027-01-04T18:30:00Z
    const std::chrono::system_clock::time_point when_ =
        std::chrono::system_clock::from_time_t(1799087400);
    EnvironmentValue utc_{"TZ", "UTC"};
};

TEST(CommandLogFolder, XdgStateHomeOnlyWhenAbsolute) {
    struct Case {
        std::optional<std::string> state;
        const char* folder;
    };
    const std::vector<Case> cases = {
        {"/var/state", "/var/state/kestrun"},
        {std::nullopt, "/home/op/.local/state/kestrun"},
        {"", "/home/op/.local/state/kestrun"},
        {"relative/state", "/home/op/.local/state/kestrun"},
    };
    EnvironmentValue home("HOME", "/home/op");
    for (const Case& c : cases) {
        EnvironmentValue state("XDG_STATE_HOME", c.state);
        EXPECT_EQ(commandLogFolder(), fs::path(c.folder)) << c.state.value_or("(unset)");
    }
}

TEST(CommandLogFile, AddressAndPortInSafeCharactersInsideTheFolder) {
    struct Case {
        ServerAddress server;
        const char* name;
    };
    const std::vector<Case> cases = {
        {{"127.0.0.1", 27960, GameType::Quake3}, "127.0.0.1_27960.log"},
        {{"::1", 26000, GameType::DarkPlaces}, "__1_26000.log"},
        {{"fe80::1%eth0", 27500, GameType::QuakeWorld}, "fe80__1_eth0_27500.log"},
        {{"Quake.Example.ORG", 27910, GameType::Unknown}, "quake.example.org_27910.log"},
        {{"../../etc/passwd", 1, GameType::Unknown}, "_.._.._etc_passwd_1.log"},
        {{"..", 2, GameType::Unknown}, "_.._2.log"},
        {{"a/b\\c d;e\n", 3, GameType::Unknown}, "a_b_c_d_e__3.log"},
        {{"", 4, GameType::Unknown}, "__4.log"},
    };
    const fs::path folder = "/state/kestrun";
    for (const Case& c : cases) {
        const fs::path file = commandLogFile(folder, c.server);
        EXPECT_EQ(file.parent_path(), folder) << c.server.address;
        EXPECT_EQ(file.filename(), c.name) << c.server.address;
    }
    // A name longer than a file name may be still gives one.
    const fs::path longName =
        commandLogFile(folder, {std::string(1000, 'a'), 65535, GameType::Unknown});
    EXPECT_LE(longName.filename().string().size(), 255u);
}

TEST_F(CommandLogTest, EntryHoldsTimeCommandAndIndentedReplyLines) {
    ASSERT_TRUE(
        appendCommandLog(folder_, server_, "status", "map: q3dm17\r\nnum score\r\n", "pw", when_));
    ASSERT_TRUE(appendCommandLog(folder_, server_, "say hi", "", "pw", when_));
    EXPECT_EQ(Read(server_), "2027-01-04T18:30:00+0000 status\n"
                             "    map: q3dm17\n"
                             "    num score\n"
                             "2027-01-04T18:30:00+0000 say hi\n");
}

TEST_F(CommandLogTest, ReplyCutAtTenLinesOrTwoThousandBytes) {
    struct Case {
        const char* what;
        std::string reply;
        std::string expected;
    };
    std::string twelve, ten;
    for (int line = 1; line <= 12; ++line) {
        twelve += "line " + std::to_string(line) + "\n";
        if (line <= 10)
            ten += "    line " + std::to_string(line) + "\n";
    }
    const std::vector<Case> cases = {
        {"twelve lines", twelve, ten + "    [...]\n"},
        {"ten lines", twelve.substr(0, twelve.find("line 11")), ten},
        {"one long line", std::string(3000, 'x'),
         "    " + std::string(2000, 'x') + "\n    [...]\n"},
        {"two lines over the bound", std::string(1500, 'y') + "\n" + std::string(1500, 'z'),
         "    " + std::string(1500, 'y') + "\n    " + std::string(500, 'z') + "\n    [...]\n"},
    };
    for (const Case& c : cases) {
        fs::remove_all(folder_);
        ASSERT_TRUE(appendCommandLog(folder_, server_, "cmd", c.reply, "", when_));
        EXPECT_EQ(Read(server_), "2027-01-04T18:30:00+0000 cmd\n" + c.expected) << c.what;
    }
}

TEST_F(CommandLogTest, PasswordNeverWritten) {
    struct Case {
        const char* command;
        const char* reply;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"rcon_password newsecret", "", "rcon_password ********\n"},
        {"set rconpassword newsecret; say done", "", "set rconpassword ********; say done\n"},
        {"seta sv_password \"newsecret\"", "", "seta sv_password ********\n"},
        {"say the key is hunter2", "", "say the key is ********\n"},
        {"echo hunter2hunter2", "", "echo ****************\n"},
        {"rcon_password", "\"rcon_password\" is \"newsecret^7\" default:\"^7\"\n",
         "rcon_password\n    \"rcon_password\" ********\n"},
        {"cvarlist", "S     rconpassword \"newsecret\"\nsv_hostname \"hunter2 server\"\n",
         "cvarlist\n    S     rconpassword ********\n    sv_hostname \"******** server\"\n"},
        {"say a\nrcon_password x", "", "say a?rcon_password ********\n"},
    };
    for (const Case& c : cases) {
        fs::remove_all(folder_);
        ASSERT_TRUE(appendCommandLog(folder_, server_, c.command, c.reply, "hunter2", when_));
        const std::string text = Read(server_);
        EXPECT_EQ(text, std::string("2027-01-04T18:30:00+0000 ") + c.expected) << c.command;
        EXPECT_EQ(text.find("hunter2"), std::string::npos) << c.command;
        EXPECT_EQ(text.find("newsecret"), std::string::npos) << c.command;
    }
}

TEST_F(CommandLogTest, FolderAndFileForTheOwnerAlone) {
    ASSERT_TRUE(appendCommandLog(folder_, server_, "status", "", "", when_));
    struct stat folder {
    }, file{};
    ASSERT_EQ(::stat(folder_.c_str(), &folder), 0);
    ASSERT_EQ(::stat(commandLogFile(folder_, server_).c_str(), &file), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
}

TEST_F(CommandLogTest, NoFolderNoEntry) {
    fs::create_directories(root_);
    std::ofstream(root_ / "state") << "a file where the folder would be";
    EXPECT_FALSE(appendCommandLog(folder_, server_, "status", "", "", when_));
}

// Two windows on one server: each entry arrives whole, none split by the other's.
TEST_F(CommandLogTest, TwoWritersKeepEveryEntryWhole) {
    constexpr int kEntries = 200;
    std::string reply;
    for (int line = 0; line < 10; ++line)
        reply += std::string(150, char('a' + line)) + "\n";
    auto writer = [&](const char* who) {
        for (int i = 0; i < kEntries; ++i)
            appendCommandLog(folder_, server_, who, reply, "", when_);
    };
    std::thread first(writer, "first");
    std::thread second(writer, "second");
    first.join();
    second.join();

    std::istringstream text(Read(server_));
    std::map<std::string, int> entries;
    std::string line;
    while (std::getline(text, line)) {
        ASSERT_EQ(line.rfind("2027-01-04T18:30:00+0000 ", 0), 0u) << line;
        const std::string who = line.substr(25);
        for (int reply = 0; reply < 10; ++reply) {
            ASSERT_TRUE(std::getline(text, line));
            ASSERT_EQ(line, "    " + std::string(150, char('a' + reply))) << who;
        }
        ++entries[who];
    }
    EXPECT_EQ(entries["first"], kEntries);
    EXPECT_EQ(entries["second"], kEntries);
}

} // namespace
