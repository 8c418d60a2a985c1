// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Options.h"

namespace kestrun::exporter {
namespace {

Options withServers(std::string file) {
    Options options;
    options.serversFile = std::move(file);
    return options;
}

TEST(Options, GoodCommandLines) {
    struct Case {
        std::vector<std::string> arguments;
        Options options;
    };
    Options every = withServers("s.txt");
    every.interval = std::chrono::seconds(30);
    every.timeout = std::chrono::milliseconds(500);
    every.listenAddress = "[::1]:0";
    every.telemetryPath = "/probe/metrics";
    Options help;
    help.help = true;
    Options version;
    version.version = true;
    const std::vector<Case> cases = {
        {{"--servers", "s.txt"}, withServers("s.txt")},
        {{"--servers=s.txt"}, withServers("s.txt")},
        {{"--servers", "s.txt", "--interval", "30", "--timeout", "0.5", "--web.listen-address",
          "[::1]:0", "--web.telemetry-path", "/probe/metrics"},
         every},
        {{"--interval=30s", "--timeout=500ms", "--web.listen-address=[::1]:0",
          "--web.telemetry-path=/probe/metrics", "--servers=s.txt"},
         every},
        {{"--servers", "s.txt", "--interval", "1m", "--timeout", "0.5s", "--web.listen-address",
          "[::1]:0", "--web.telemetry-path", "/probe/metrics", "--interval", "30"},
         every},
        {{"--help"}, help},
        {{"--servers", "s.txt", "-h"}, help},
        {{"--version", "--bogus"}, version},
    };
    for (const Case& c : cases) {
        const ParseResult parsed = parseOptions(c.arguments);
        ASSERT_TRUE(parsed.options) << c.arguments.front() << ": " << parsed.error;
        EXPECT_EQ(*parsed.options, c.options) << c.arguments.front();
    }
    EXPECT_EQ(withServers("x").listenAddress, "127.0.0.1:29960");
    EXPECT_EQ(withServers("x").interval, std::chrono::seconds(10));
}

TEST(Options, BadUsageSaysWhy) {
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{}, "--servers FILE is required"},
        {{"--interval", "5"}, "--servers FILE is required"},
        {{"--servers"}, "option --servers needs a value"},
        {{"--servers="}, "option --servers needs a file"},
        {{"--servers", "s", "--interval", "0"},
         "option --interval takes whole seconds from 1 to 86400 (such as 10 or 10s or 1m)"},
        {{"--servers", "s", "--interval", "2.5"},
         "option --interval takes whole seconds from 1 to 86400 (such as 10 or 10s or 1m)"},
        {{"--servers", "s", "--interval", "ten"},
         "option --interval takes whole seconds from 1 to 86400 (such as 10 or 10s or 1m)"},
        {{"--servers", "s", "--timeout", "0"},
         "option --timeout takes seconds from 0.1 to 60 (such as 2 or 500ms)"},
        {{"--servers", "s", "--interval", "10h"},
         "option --interval takes whole seconds from 1 to 86400 (such as 10 or 10s or 1m)"},
        {{"--servers", "s", "--interval", "s"},
         "option --interval takes whole seconds from 1 to 86400 (such as 10 or 10s or 1m)"},
        {{"--servers", "s", "--timeout", "90ms"},
         "option --timeout takes seconds from 0.1 to 60 (such as 2 or 500ms)"},
        {{"--servers", "s", "--web.listen-address", "localhost"},
         "option --web.listen-address takes HOST:PORT or :PORT"},
        {{"--servers", "s", "--web.telemetry-path", "metrics"},
         "option --web.telemetry-path takes a path such as /metrics, other than /, /probe and "
         "/-/reload"},
        {{"--servers", "s", "--web.telemetry-path", "/probe"},
         "option --web.telemetry-path takes a path such as /metrics, other than /, /probe and "
         "/-/reload"},
        {{"--servers", "s", "--port", "1"}, "unknown option --port"},
        {{"--servers", "s", "--port=1"}, "unknown option --port"},
        {{"--servers", "s", "extra"}, "unexpected argument \"extra\""},
    };
    for (const Case& c : cases) {
        const ParseResult parsed = parseOptions(c.arguments);
        EXPECT_FALSE(parsed.options) << c.error;
        EXPECT_EQ(parsed.error, c.error);
    }
}

} // namespace
} // namespace kestrun::exporter
