// SPDX-License-Identifier: GPL-3.0-or-later
// Servers as an operator writes them: on a command line, a line of a file, a watched entry.
#include "kestrun/core/ServerList.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace kestrun::core;

TEST(ServerList, OneServerInEachWayItIsWritten) {
    struct Case {
        const char* text;
        ServerAddress expected;
    };
    const std::vector<Case> cases = {
        {"example.org", {"example.org", 27960, GameType::Unknown}},
        {"10.0.0.1:27500", {"10.0.0.1", 27500, GameType::Unknown}},
        {"10.0.0.1:27500:QW", {"10.0.0.1", 27500, GameType::QuakeWorld}},
        {"10.0.0.1:27910:q2", {"10.0.0.1", 27910, GameType::Quake2}},
        {"host:26000:Dp", {"host", 26000, GameType::DarkPlaces}},
        {"host:27961:auto", {"host", 27961, GameType::Unknown}},
        {"host:27961:??", {"host", 27961, GameType::Unknown}},
        {"[::1]:26000:DP", {"::1", 26000, GameType::DarkPlaces}},
        {"[::1]:27960", {"::1", 27960, GameType::Unknown}},
        {"::1", {"::1", 27960, GameType::Unknown}},
        {"fe80::1%eth0", {"fe80::1%eth0", 27960, GameType::Unknown}},
    };
    for (const Case& c : cases) {
        ServerAddressResult parsed = parseServerAddress(c.text);
        EXPECT_TRUE(parsed.ok) << c.text << ": " << parsed.error;
        EXPECT_EQ(parsed.server, c.expected) << c.text;
    }
    // Without a type of its own a line takes the one given, and that type's port.
    EXPECT_EQ(parseServerAddress("host", GameType::QuakeWorld).server,
              (ServerAddress{"host", 27500, GameType::QuakeWorld}));
}

TEST(ServerList, WhatIsNoServerSaysWhy) {
    using namespace std::literals;
    const std::vector<std::pair<std::string_view, const char*>> cases = {
        {"host:27960:Q4", "unknown game type"},
        {"host:0:Q3", "bad port"},
        {"host:70000", "bad port"},
        {":27960", "missing host"},
        {"[::1:27960", "bad IPv6"},
        {"host:27960:", "unknown game type"},
        {"a:1:", "unknown game type"},
        // Handed on as a C string, the name would end at the NUL and 127.0.0.1 be asked.
        {"127.0.0.1\0evil"sv, "not an address"},
        {"127.0.0.1\0evil:27960:Q3"sv, "not an address"},
        {"[::1\0x]:27960"sv, "not an address"},
        {"not a server line", "not an address"},
        {"host\t:27960", "not an address"},
        {"ho\x7fst", "not an address"},
        // A history entry's fourth field: the message must not carry it on.
        {"host:27960:Q3:hunter2", "a password has no place"},
        {"[::1]:27960:Q3:hunter2", "a password has no place"},
        {"host:27960:Q3:", "a password has no place"},
        {"host:27960:Q3:hunter2:more", "a password has no place"},
    };
    for (const auto& [text, error] : cases) {
        ServerAddressResult parsed = parseServerAddress(text);
        EXPECT_FALSE(parsed.ok) << text;
        EXPECT_NE(parsed.error.find(error), std::string::npos) << text << ": " << parsed.error;
        EXPECT_EQ(parsed.error.find("hunter2"), std::string::npos) << parsed.error;
    }
}

TEST(ServerList, AQuotedLineHasItsPasswordMasked) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"host:27960:Q3:hunter2", "host:27960:Q3:****"},
        {"[::1]:27960:Q3:hunter2", "[::1]:27960:Q3:****"},
        {"host:27960:Q3", "host:27960:Q3"},
        {"::1", "::1"},
        {"host:27960:Q4", "host:27960:Q4"},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(withPasswordMasked(text), shown) << text;
}

TEST(ServerList, AFileSkipsCommentsAndBlankLinesAndNamesItsBadLines) {
    const ServerListResult list = parseServerList("# my servers\r\n"
                                                  "127.0.0.1:27960:Q3   # the CTF one\r\n"
                                                  "\n"
                                                  "   [::1]:26000:DP\n"
                                                  "nonsense:port\n"
                                                  "10.0.0.2:27500:QW");
    EXPECT_EQ(list.servers, (std::vector<ServerAddress>{
                                {"127.0.0.1", 27960, GameType::Quake3},
                                {"::1", 26000, GameType::DarkPlaces},
                                {"10.0.0.2", 27500, GameType::QuakeWorld},
                            }));
    ASSERT_EQ(list.errors.size(), 1u);
    EXPECT_EQ(list.errors[0].rfind("line 5: ", 0), 0u) << list.errors[0];
}

// What a list file holds beyond one line's server: a byte-order mark, lines that name none.
TEST(ServerList, AListTellsEachBadLineByNumberAlone) {
    using namespace std::literals;
    struct Case {
        const char* why;
        std::string_view text;
        std::vector<ServerAddress> servers;
        std::vector<std::string> errors;
    };
    const ServerAddress q3{"127.0.0.1", 27960, GameType::Quake3};
    const std::vector<Case> cases = {
        {"a byte-order mark",
         "\xEF\xBB\xBF"
         "127.0.0.1:27960:Q3\n",
         {q3},
         {}},
        {"a byte-order mark before a comment",
         "\xEF\xBB\xBF"
         "# mine\n127.0.0.1:27960:Q3",
         {q3},
         {}},
        {"a password",
         "127.0.0.1:27960:Q3:hunter2\n127.0.0.1:27960:Q3",
         {q3},
         {"line 1: a password has no place in a server list"}},
        {"a NUL",
         "127.0.0.1\0evil:27960:Q3\n127.0.0.1:27960:Q3"sv,
         {q3},
         {"line 1: not an address: a blank or a control character in the host"}},
        {"words",
         "not a server line\n127.0.0.1:27960:Q3",
         {q3},
         {"line 1: not an address: a blank or a control character in the host"}},
    };
    for (const Case& c : cases) {
        const ServerListResult list = parseServerList(c.text);
        EXPECT_EQ(list.servers, c.servers) << c.why;
        EXPECT_EQ(list.errors, c.errors) << c.why;
    }
}

TEST(ServerList, TheTextReadsBackAsTheSameServer) {
    for (const ServerAddress& server : std::vector<ServerAddress>{
             {"127.0.0.1", 27960, GameType::Quake3},
             {"::1", 26000, GameType::DarkPlaces},
             {"example.org", 27500, GameType::Unknown},
         }) {
        const std::string text = server.storedForm();
        EXPECT_EQ(parseServerAddress(text).server, server) << text;
    }
}

// A line's name and group, after its address; the lines of older files read as before.
TEST(ServerList, ALineMayNameItsServerAndGroup) {
    struct Case {
        const char* why;
        std::string_view text;
        std::vector<ServerLabels> labels; // one a server read
        std::vector<std::string> errors;
    };
    const std::vector<Case> cases = {
        {"an address alone", "127.0.0.1:27960:Q3", {{}}, {}},
        {"both", "127.0.0.1:27960:Q3  name=\"My Server\" group=\"EU\"", {{"My Server", "EU"}}, {}},
        {"either order, tabs", "127.0.0.1:27960:Q3\tgroup=\"EU\"\tname=\"A\"", {{"A", "EU"}}, {}},
        {"a group alone", "[::1]:26000:DP group=\"Clan\"", {{"", "Clan"}}, {}},
        {"escaped quote and backslash, a # inside",
         R"(127.0.0.1:27960:Q3 name="a \"b\" \\ #1" # comment)",
         {{R"(a "b" \ #1)", ""}},
         {}},
        {"UTF-8 kept", "127.0.0.1:27960:Q3 name=\"Caf\xC3\xA9\"", {{"Caf\xC3\xA9", ""}}, {}},
        {"unquoted",
         "127.0.0.1:27960:Q3 name=Arena",
         {},
         {"line 1: name's value goes in double quotes"}},
        {"unclosed",
         "127.0.0.1:27960:Q3 name=\"Arena",
         {},
         {"line 1: name's value has no closing quote"}},
        {"twice", "127.0.0.1:27960:Q3 name=\"a\" name=\"b\"", {}, {"line 1: name given twice"}},
        {"another key",
         "127.0.0.1:27960:Q3 name=\"a\" port=\"1\"",
         {},
         {"line 1: after the address only name=\"...\" and group=\"...\" may follow"}},
        {"no blank after a value",
         "127.0.0.1:27960:Q3 name=\"a\"group=\"b\"",
         {},
         {"line 1: a blank goes between name's value and what follows"}},
        {"a bad address with labels",
         "127.0.0.1:99999:Q3 name=\"a\"",
         {},
         {"line 1: " + parseServerAddress("127.0.0.1:99999:Q3").error}},
    };
    for (const Case& c : cases) {
        const ServerListResult list = parseServerList(c.text);
        EXPECT_EQ(list.labels, c.labels) << c.why;
        EXPECT_EQ(list.servers.size(), list.labels.size()) << c.why;
        EXPECT_EQ(list.errors, c.errors) << c.why;
    }
}

} // namespace
