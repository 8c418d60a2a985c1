// SPDX-License-Identifier: GPL-3.0-or-later
// Construction, setters, getters and copying of a handle.
#include "kestrun/CQServer.h"

// Callers of the library must not get the platform's socket headers through its header.
#if defined(AF_INET) || defined(INADDR_ANY) || defined(_WINSOCK2API_)
#error "kestrun/CQServer.h brings in socket headers"
#endif

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

int open_descriptors() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir) != nullptr)
            ++count;
        closedir(dir);
    }
    return count;
}

void expect_defaults(CQServer& handle) {
    EXPECT_EQ(handle.get_type(), 3);
    EXPECT_STREQ(handle.get_ip_address(), "127.0.0.1");
    EXPECT_EQ(handle.get_udp_port(), 27960);
    EXPECT_STREQ(handle.get_rcon_password(), "");
    EXPECT_EQ(handle.get_timeout(), 2u);
    EXPECT_EQ(handle.keys[0].key[0], '\0');
    EXPECT_EQ(handle.players[0].name[0], '\0');
    EXPECT_EQ(handle.get_key("hostname"), nullptr);
}

TEST(Handle, DefaultsToAQuake3ServerOnLoopback) {
    CQServer without_arguments;
    expect_defaults(without_arguments);
    CQServer with_type_only(3);
    expect_defaults(with_type_only);
}

TEST(Handle, ConstructorAppliesItsArgumentsThroughTheSetters) {
    CQServer qw(1, "localhost", 27500, "pw");
    EXPECT_EQ(qw.get_type(), 1);
    EXPECT_STREQ(qw.get_ip_address(), "127.0.0.1");
    EXPECT_EQ(qw.get_udp_port(), 27500);
    EXPECT_STREQ(qw.get_rcon_password(), "pw");

    CQServer bad(7, "bad..name", 1, "");
    EXPECT_EQ(bad.get_type(), 0);
    EXPECT_STREQ(bad.get_ip_address(), "255.255.255.255");
}

TEST(Handle, SetTypeAcceptsZeroToFourOnly) {
    CQServer handle;
    EXPECT_EQ(handle.set_type(5), -1);
    EXPECT_EQ(handle.set_type(-1), -1);
    EXPECT_EQ(handle.get_type(), 3);
    EXPECT_EQ(handle.set_type(4), 0); // DarkPlaces
    EXPECT_EQ(handle.get_type(), 4);
    EXPECT_EQ(handle.set_type(1), 0);
    EXPECT_EQ(handle.set_type(0), 0);
    EXPECT_EQ(handle.get_type(), 0);
    EXPECT_EQ(handle.status(), nullptr);
    EXPECT_EQ(handle.get_keys(), -1);
    EXPECT_EQ(handle.get_players(), -1);
}

TEST(Handle, SetAddressTakesDottedTextOrAResolvableName) {
    CQServer handle;
    EXPECT_EQ(handle.set_address("10.1.2.3"), 0);
    EXPECT_STREQ(handle.get_ip_address(), "10.1.2.3");
    EXPECT_EQ(handle.set_address("localhost"), 0);
    EXPECT_STREQ(handle.get_ip_address(), "127.0.0.1");
    // A name the resolver rejects without asking the network.
    EXPECT_EQ(handle.set_address("bad..name"), -1);
    EXPECT_STREQ(handle.get_ip_address(), "255.255.255.255");
    EXPECT_EQ(handle.set_address(""), -1);
    EXPECT_EQ(handle.rcon("status"), nullptr); // nothing can be sent to that address
    EXPECT_EQ(handle.set_address("127.0.0.1"), 0);
    EXPECT_STREQ(handle.get_ip_address(), "127.0.0.1");
}

struct RefusedAddress {
    const char* name;
    const char* address; // null: none given
    int error;
};

void PrintTo(const RefusedAddress& c, std::ostream* out) {
    *out << c.name;
}

class SetAddressRefuses : public testing::TestWithParam<RefusedAddress> {};

// 0.0.0.0 and :: name this host's every address: a local server would answer from 127.0.0.1 or
// ::1, and the reply would be dropped as another host's. A refused address leaves the handle
// unable to reach anyone, as a name that does not resolve does, and says why.
TEST_P(SetAddressRefuses, WhatNamesNoServerAndSaysWhy) {
    const RefusedAddress& c = GetParam();
    CQServer handle(3, "127.0.0.1", 27961);
    ASSERT_EQ(handle.get_last_error(), 0);
    EXPECT_EQ(handle.set_address(c.address), -1);
    EXPECT_EQ(handle.get_last_error(), c.error);
    EXPECT_STREQ(handle.get_ip_address(), "255.255.255.255");
    EXPECT_EQ(handle.get_udp_port(), 27961);
    EXPECT_EQ(handle.status(), nullptr);
    // A good address clears the reason.
    EXPECT_EQ(handle.set_address("127.0.0.1"), 0);
    EXPECT_EQ(handle.get_last_error(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, SetAddressRefuses,
    testing::Values(RefusedAddress{"AnyIPv4", "0.0.0.0", EDESTADDRREQ},
                    RefusedAddress{"AnyIPv6", "::", EDESTADDRREQ},
                    RefusedAddress{"AnyIPv6Spelt", "0:0:0:0:0:0:0:0", EDESTADDRREQ},
                    RefusedAddress{"AnyIPv4MappedToIPv6", "::ffff:0.0.0.0", EDESTADDRREQ},
                    // The resolver reads a lone "0" as 0.0.0.0.
                    RefusedAddress{"ANameForAnyIPv4", "0", EDESTADDRREQ},
                    RefusedAddress{"UnknownName", "bad..name", ENXIO},
                    RefusedAddress{"Empty", "", EINVAL}, RefusedAddress{"None", nullptr, EINVAL}),
    [](const auto& info) { return std::string(info.param.name); });

// Each handle's address text is its own: printing two handles' addresses shows both.
TEST(Handle, EachHandleKeepsItsOwnAddressText) {
    CQServer first(3, "10.0.0.1");
    CQServer second(3, "10.0.0.2");
    const char* first_text = first.get_ip_address();
    const char* second_text = second.get_ip_address();
    EXPECT_STREQ(first_text, "10.0.0.1");
    EXPECT_STREQ(second_text, "10.0.0.2");
}

TEST(Handle, PasswordIsCutTo63Characters) {
    CQServer handle;
    std::string exact(63, 'p');
    handle.set_rcon_password(exact.c_str());
    EXPECT_EQ(handle.get_rcon_password(), exact);
    handle.set_rcon_password((exact + "qrs").c_str());
    EXPECT_EQ(handle.get_rcon_password(), exact);
}

TEST(Handle, PortAndTimeoutRoundTrip) {
    CQServer handle;
    handle.set_udp_port(27500);
    EXPECT_EQ(handle.get_udp_port(), 27500);
    handle.set_udp_port(65535);
    EXPECT_EQ(handle.get_udp_port(), 65535);
    handle.set_timeout(0);
    EXPECT_EQ(handle.get_timeout(), 0u);
    handle.set_timeout(4000000000u);
    EXPECT_EQ(handle.get_timeout(), 4000000000u);
}

TEST(Handle, CopyAssignmentCopiesSettingsAndEachKeepsItsOwnSocket) {
    int before = open_descriptors();
    {
        CQServer source(1, "127.0.0.2", 27501, "secret");
        source.set_timeout(5);
        CQServer target;
        EXPECT_EQ(open_descriptors(), before + 2);
        target = source;
        target = target;
        EXPECT_EQ(target.get_type(), 1);
        EXPECT_STREQ(target.get_ip_address(), "127.0.0.2");
        EXPECT_EQ(target.get_udp_port(), 27501);
        EXPECT_STREQ(target.get_rcon_password(), "secret");
        EXPECT_EQ(target.get_timeout(), 5u);
    }
    EXPECT_EQ(open_descriptors(), before); // two sockets, each closed once
}

TEST(Handle, WithoutASocketItIsInertButSafe) {
    // Take every free descriptor under a lowered limit, so that the handle's socket() fails.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit lowered = saved;
    lowered.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    std::vector<int> taken;
    for (int fd; taken.size() < 256 && (fd = dup(0)) >= 0;)
        taken.push_back(fd);
    auto handle = std::make_unique<CQServer>(1, "127.0.0.1", 27500, "pw");
    for (int fd : taken)
        close(fd);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);

    EXPECT_EQ(handle->get_type(), 0);
    EXPECT_EQ(handle->get_udp_port(), 0);
    EXPECT_STREQ(handle->get_rcon_password(), "");
    EXPECT_EQ(handle->get_timeout(), 0u);
    EXPECT_EQ(handle->status(), nullptr);
    EXPECT_EQ(handle->get_players(), -1);
    EXPECT_EQ(handle->set_type(3), 0);
    EXPECT_EQ(handle->status(), nullptr); // the send fails on the missing socket
    EXPECT_EQ(handle->rcon("status"), nullptr);
}

} // namespace
