// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ServersFile.h"

namespace kestrun::exporter {
namespace {

using core::GameType;

TEST(ServersFile, ServersNamesAndTheLinesRefused) {
    struct Case {
        const char* why;
        std::string text;
        std::vector<ConfiguredServer> servers; // when it reads
        std::string error;                     // when it does not
    };
    const std::vector<Case> cases = {
        {"two servers, one named",
         "# fleet\n10.0.0.1:27960:q3 name=\"CTF\" group=\"EU\"\n[::1]:26000:DP\n",
         {{{"10.0.0.1", 27960, GameType::Quake3}, {"CTF", "EU"}},
          {{"::1", 26000, GameType::DarkPlaces}, {}}},
         {}},
        {"a bad line",
         "10.0.0.1:27960:q3\n10.0.0.2:27960:q9\n",
         {},
         "f.txt: line 2: unknown game type \"q9\" (" + core::settingsCodeList() + ")"},
        {"no servers", "# none yet\n\n", {}, "f.txt lists no servers"},
        {"a server twice",
         "10.0.0.1:27960:q3\n10.0.0.1:27960:auto name=\"x\"\n",
         {},
         "f.txt: 10.0.0.1:27960 is listed twice (as 10.0.0.1:27960 before)"},
        {"the same address written otherwise",
         "[::1]:26000:dp\n[0::1]:26000:dp\n",
         {},
         "f.txt: [0::1]:26000 is listed twice (as [::1]:26000 before)"},
        {"a name twice",
         "10.0.0.1:27960:q3 name=\"A\"\n10.0.0.2:27960:q3 name=\"A\"\n",
         {},
         "f.txt: the name \"A\" of 10.0.0.2:27960 is 10.0.0.1:27960's already"},
    };
    for (const Case& c : cases) {
        const ServersFileResult read = readServers(c.text, "f.txt");
        EXPECT_EQ(read.ok, c.error.empty()) << c.why;
        EXPECT_EQ(read.servers, c.servers) << c.why;
        EXPECT_EQ(read.error, c.error) << c.why;
    }
}

TEST(ServersFile, AFileThatCannotBeReadIsAnError) {
    const ServersFileResult read = readServersFile("/nonexistent/kestrun/servers.txt");
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error,
              "cannot read /nonexistent/kestrun/servers.txt: No such file or directory");
}

} // namespace
} // namespace kestrun::exporter
