// SPDX-License-Identifier: GPL-3.0-or-later
// Ports and HOST[:PORT] as an operator types them.
#include "kestrun/core/HostPort.h"

#include <string_view>

#include <gtest/gtest.h>

namespace {

namespace core = kestrun::core;

TEST(HostPort, OnlyPortsFrom1To65535InDecimalDigitsAreTaken) {
    struct Case {
        const char* text;
        int port; // -1: refused
    };
    const Case cases[] = {{"27960", 27960}, {"1", 1},      {"65535", 65535}, {"00080", 80},
                          {"0", -1},        {"65536", -1}, {"70000", -1},    {"-1", -1},
                          {"+80", -1},      {" 80", -1},   {"80 ", -1},      {"", -1},
                          {"123456", -1},   {"0x50", -1}};
    for (const Case& c : cases) {
        std::optional<std::uint16_t> port = core::parsePort(c.text);
        EXPECT_EQ(port ? int(*port) : -1, c.port) << '"' << c.text << '"';
    }
}

TEST(HostPort, HostWithAndWithoutPort) {
    core::HostPortResult plain = core::parseHostPort("example.org", 27500);
    ASSERT_TRUE(plain.value);
    EXPECT_EQ(plain.value->host, "example.org");
    EXPECT_EQ(plain.value->port, 27500);

    core::HostPortResult withPort = core::parseHostPort("10.0.0.2:27910", 27960);
    ASSERT_TRUE(withPort.value);
    EXPECT_EQ(withPort.value->host, "10.0.0.2");
    EXPECT_EQ(withPort.value->port, 27910);

    core::HostPortResult v6 = core::parseHostPort("[::1]:27961", 27960);
    ASSERT_TRUE(v6.value);
    EXPECT_EQ(v6.value->host, "::1");
    EXPECT_EQ(v6.value->port, 27961);
    for (const char* bare : {"::1", "[::1]", "fe80::1%lo"}) {
        core::HostPortResult result = core::parseHostPort(bare, 26000);
        ASSERT_TRUE(result.value) << bare;
        EXPECT_EQ(result.value->port, 26000) << bare;
    }
    EXPECT_EQ(core::bracketedHost("::1"), "[::1]");
    EXPECT_EQ(core::bracketedHost("10.0.0.2"), "10.0.0.2");

    using namespace std::literals;
    // A NUL would end the name where it is handed on as a C string; blanks are no host's.
    for (std::string_view bad :
         {":27960"sv, ""sv, "host:"sv, "host:0"sv, "host:70000"sv, "host:x"sv, "[::1"sv, "[::1]x"sv,
          "[]:27960"sv, "[::1]:"sv, "[::1]:0"sv, "h:1:2"sv, "127.0.0.1\0evil"sv,
          "127.0.0.1\0evil:27960"sv, "[::1\0]:1"sv, "::1\0"sv, "a host"sv, "host\r:1"sv}) {
        core::HostPortResult result = core::parseHostPort(bad, 27960);
        EXPECT_FALSE(result.value) << bad;
        EXPECT_FALSE(result.error.empty()) << bad;
    }
}

} // namespace
