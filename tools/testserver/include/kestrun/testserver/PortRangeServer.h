// SPDX-License-Identifier: GPL-3.0-or-later
// kestrun::testserver: one game served on every port of a range, each port a server of its own,
// for trying a client on a thousand servers without a thousand processes or threads.
#pragma once

#include "kestrun/testserver/TestServer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace kestrun::testserver {

class PortRangeServer {
public:
    // Binds every port from first to last (1 to 65535, first <= last) on address, a numeric IPv4
    // or IPv6 address, and serves them all from one thread. Each port answers status and rcon
    // requests as a TestServer would with portConfig(config, port), and keeps what its rcon
    // commands change to itself. Throws std::runtime_error when a port cannot be bound (its
    // message names it) and std::invalid_argument for an empty or bad range.
    PortRangeServer(const Config& config, std::uint16_t first, std::uint16_t last,
                    const std::string& address = defaultAddress);
    ~PortRangeServer(); // stop()
    PortRangeServer(const PortRangeServer&) = delete;
    PortRangeServer& operator=(const PortRangeServer&) = delete;

    std::uint16_t firstPort() const;
    std::uint16_t lastPort() const;
    std::string address() const; // as given to the constructor, in its numeric form
    // Stops serving and closes every socket. Idempotent.
    void stop();

    // Datagrams received on all ports so far, requests the game ignores included.
    std::size_t requestCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// What the server on `port` of a range serves: config with " #PORT" after its host name (the
// "hostname" or "sv_hostname" key and the console variable of that name), so that a client can
// tell the servers' replies apart.
Config portConfig(Config config, std::uint16_t port);

} // namespace kestrun::testserver
