// SPDX-License-Identifier: GPL-3.0-or-later
// The text form of a remembered server: how a typed or remembered entry splits into fields, and
// how the settings file and the secret store share it.
#include "kestrun/core/ServerEntry.h"

#include <string_view>

#include <gtest/gtest.h>

namespace {

namespace core = kestrun::core;

TEST(ServerEntry, ScanStopsAtTheFirstRuleThatFails) {
    struct Case {
        const char* entry;
        core::ServerEntryFields fields;
    };
    const Case cases[] = {
        {"10.0.0.2:27910:Q2:pw", {"10.0.0.2", "27910", "Q2", "pw"}},
        {"host:27960", {"host", "27960", "", ""}},
        {"host", {"host", "", "", ""}},
        {"host::Q3:pw", {"host", "", "", ""}},              // empty port: address only
        {"host:123456:Q3:pw", {"host", "12345", "", ""}},   // six digits: five, then no colon
        {"host:27960:Q3x:pw", {"host", "27960", "Q3", ""}}, // three-letter type: two
        {"host:27960:Q3:two words", {"host", "27960", "Q3", "two"}},
        {"host:27960:Q3:  a:b", {"host", "27960", "Q3", "a:b"}}, // blanks skipped, ':' kept
        {"host:27960:Q3:", {"host", "27960", "Q3", ""}},
        {":27960:Q3:pw", {"", "", "", ""}},
        {"[::1]:27960:Q3:pw", {"::1", "27960", "Q3", "pw"}},
        {"[fe80::1%eth0]:26000", {"fe80::1%eth0", "26000", "", ""}},
        {"[::1]", {"::1", "", "", ""}},
        {"[::1", {"", "", "", ""}},
        {"::1", {"", "", "", ""}}, // a bare IPv6 address is no entry: the field keeps it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        core::ServerEntryFields fields = core::scanServerEntry(c.entry);
        EXPECT_EQ(fields.address, c.fields.address);
        EXPECT_EQ(fields.port, c.fields.port);
        EXPECT_EQ(fields.type, c.fields.type);
        EXPECT_EQ(fields.password, c.fields.password);
    }
}

TEST(ServerEntry, FieldsNameTheirServer) {
    struct Case {
        const char* entry;
        core::ServerAddress server;
    };
    using core::GameType;
    const Case cases[] = {
        {"[::1]:26000:DP:pw", {"::1", 26000, GameType::DarkPlaces}},
        {"host:27960:??:pw", {"host", 27960, GameType::Unknown}},
        {"host:27960", {"host", 27960, GameType::Unknown}},
        {"host:70000:Q3", {"host", 0, GameType::Quake3}}, // no port, but still the game typed
        {"host", {"host", 0, GameType::Unknown}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::scanServerEntry(c.entry).server(), c.server) << c.entry;
}

TEST(ServerEntry, AddressesAndPasswordsAreCutAt63Characters) {
    std::string address(70, 'a');
    EXPECT_EQ(core::scanServerEntry(address + ":1:Q3:pw").address, address.substr(0, 63));
    std::string password(70, 'p');
    EXPECT_EQ(core::scanServerEntry("h:1:Q3:" + password).password, password.substr(0, 63));
}

TEST(ServerEntry, StoredFormKeepsThreeFieldsAndThePasswordGoesApart) {
    EXPECT_EQ(core::storedForm("host:27960:Q3:se:cret"), "host:27960:Q3");
    EXPECT_EQ(core::entryPassword("host:27960:Q3:se:cret"), "se:cret");
    EXPECT_EQ(core::storedForm("host:27960:Q3"), "host:27960:Q3");
    EXPECT_EQ(core::entryPassword("host:27960:Q3"), "");
    EXPECT_EQ(core::joinServerEntry("host:27960:Q3", "se:cret"), "host:27960:Q3:se:cret");
    EXPECT_EQ(core::joinServerEntry("host:27960:Q3", ""), "host:27960:Q3:");
    // Not the three fields of a server: no password joins it.
    EXPECT_EQ(core::joinServerEntry("host", "pw"), "host");
    EXPECT_EQ(core::storedForm("[::1]:27960:Q3:pw"), "[::1]:27960:Q3");
    EXPECT_EQ(core::entryPassword("[::1]:27960:Q3:p:w"), "p:w");
    EXPECT_EQ(core::joinServerEntry("[::1]:27960:Q3", "pw"), "[::1]:27960:Q3:pw");
    EXPECT_TRUE(core::isServerStoredForm("[::1]:27960:Q3"));
    EXPECT_TRUE(core::isServerStoredForm("h:1:Q3"));
    EXPECT_FALSE(core::isServerStoredForm("h:1"));
    using namespace std::string_view_literals;
    EXPECT_FALSE(core::isServerStoredForm("127.0.0.1\0evil:27960:Q3"sv));
}

} // namespace
