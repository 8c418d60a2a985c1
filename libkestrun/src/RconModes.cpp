// SPDX-License-Identifier: GPL-3.0-or-later
#include "RconModes.h"

#include <array>
#include <cstddef>
#include <mutex>

namespace kestrun {
namespace {

// More crypted servers than this in one process forget the oldest: it costs that one a refused
// request again, no more.
constexpr std::size_t kRemembered = 64;

struct Memory {
    std::mutex lock;
    std::array<net::Address, kRemembered> servers{};
    std::array<bool, kRemembered> used{};
    std::size_t next = 0;
};

Memory& memory() {
    static Memory instance;
    return instance;
}

std::size_t find(const Memory& memory, const net::Address& server) {
    for (std::size_t i = 0; i < kRemembered; ++i)
        if (memory.used[i] && net::same_endpoint(memory.servers[i], server))
            return i;
    return kRemembered;
}

} // namespace

bool takes_crypted_rcon(const net::Address& server) {
    Memory& crypted = memory();
    const std::lock_guard guard(crypted.lock);
    return find(crypted, server) != kRemembered;
}

void remember_rcon_mode(const net::Address& server, bool crypted_mode) {
    Memory& crypted = memory();
    const std::lock_guard guard(crypted.lock);
    const std::size_t at = find(crypted, server);
    if (!crypted_mode) {
        if (at != kRemembered)
            crypted.used[at] = false;
        return;
    }
    if (at != kRemembered)
        return;
    crypted.servers[crypted.next] = server;
    crypted.used[crypted.next] = true;
    crypted.next = (crypted.next + 1) % kRemembered;
}

} // namespace kestrun
