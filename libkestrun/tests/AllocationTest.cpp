// SPDX-License-Identifier: GPL-3.0-or-later
// No query or parse path of the library may touch the heap. This test binary replaces malloc and
// friends (glibc lets a program interpose them) and counts the calls made by the test thread only,
// so the test server's own thread does not disturb the count.
#include "kestrun/CQServer.h"

#include <cstddef>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "kestrun/testserver/TestServer.h"

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);
}

namespace {
thread_local bool counting = false;
thread_local int allocations = 0;

void note() {
    if (counting)
        ++allocations;
}
} // namespace

extern "C" {
void* malloc(std::size_t size) {
    note();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    note();
    return __libc_calloc(count, size);
}
void* realloc(void* pointer, std::size_t size) {
    note();
    return __libc_realloc(pointer, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    note();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
    note();
    *result = __libc_memalign(alignment, size);
    return *result ? 0 : ENOMEM;
}
void free(void* pointer) {
    __libc_free(pointer);
}
}

namespace {

namespace ts = kestrun::testserver;

// Counts the heap allocations that `work` makes on this thread.
template <typename Work>
int allocations_of(Work&& work) {
    allocations = 0;
    counting = true;
    work();
    counting = false;
    return allocations;
}

TEST(Allocation, CountingSeesAnAllocation) {
    EXPECT_GE(allocations_of([] { delete new std::string(100, 'x'); }), 1);
}

TEST(Allocation, QueriesAndParsingNeverAllocate) {
    for (ts::Game game : {ts::Game::QuakeWorld, ts::Game::Quake2, ts::Game::Quake3}) {
        ts::Config config = ts::demoConfig(game);
        config.players = ts::generatePlayers(70);
        config.consoleReplies["long"] = std::string(9000, 'x');
        std::string lines;
        for (int i = 0; i < 1000; ++i)
            lines += std::string(99, 'y') + '\n';
        config.consoleReplies["longer"] = lines; // QuakeWorld packs whole lines into its datagrams
        ts::TestServer server(config);
        CQServer handle;
        handle.set_type(static_cast<int>(game));
        handle.set_udp_port(server.port());
        handle.set_rcon_password(config.rconPassword.c_str());
        handle.set_timeout(1);

        int count = allocations_of([&] {
            EXPECT_EQ(handle.set_address("127.0.0.1"), 0);
            EXPECT_NE(handle.status(), nullptr);
            EXPECT_EQ(handle.get_players(), 0);
            EXPECT_EQ(handle.get_keys(), 0);
            EXPECT_NE(handle.get_status(), nullptr);
            handle.get_key("HOSTNAME");
            int cursor = 0;
            StatusPair pair;
            while (handle.next_status_pair(cursor, pair) == 0) {
            }
            cursor = 0;
            StatusPlayer player;
            while (handle.next_status_player(cursor, player) == 0) {
            }
            EXPECT_NE(handle.rcon("long"), nullptr);
            EXPECT_NE(handle.rcon("longer"), nullptr);
            std::size_t length = 0;
            bool cut = true;
            EXPECT_NE(handle.get_reply(length, cut), nullptr);
            EXPECT_GT(length, 100000u);
            EXPECT_NE(handle.get_ip_address(), nullptr);
            // A wait that ends without a reply, then a query that first discards it.
            handle.set_timeout(0);
            handle.status();
            handle.set_timeout(1);
            EXPECT_NE(handle.status(), nullptr);
        });
        EXPECT_EQ(count, 0) << "game " << static_cast<int>(game);
    }
}

// DarkPlaces' secure rcon, both ways, and an exchange over IPv6 (which reopens the socket).
TEST(Allocation, SecureRconAndIpv6NeverAllocate) {
    using namespace std::string_literals;
    ts::TestServer server(ts::demoConfig(ts::Game::Quake3));
    server.scriptReplies({{"\xff\xff\xff\xff"
                           "challenge abc\0"s}});
    server.scriptReplies({{"\xff\xff\xff\xffnfirst\n"}, {"\xff\xff\xff\xffnsecond\n"}});
    server.scriptReplies({});
    server.scriptReplies({{"\xff\xff\xff\xffntimed\n"}});
    CQServer handle(4, "127.0.0.1", server.port(), "secret");
    handle.set_timeout(1);
    int count = allocations_of([&] {
        EXPECT_NE(handle.rcon("status"), nullptr);
        EXPECT_NE(handle.rcon("status"), nullptr); // no challenge: the time-based form
        EXPECT_EQ(handle.set_address("::1"), 0);
        handle.set_timeout(0);
        handle.status(); // nobody listens there
        EXPECT_EQ(handle.set_address("127.0.0.1"), 0);
    });
    EXPECT_EQ(count, 0);
}

} // namespace
