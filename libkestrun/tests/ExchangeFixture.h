// SPDX-License-Identifier: GPL-3.0-or-later
// One handle aimed at the project's test server on 127.0.0.1, shared by the exchange tests.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "kestrun/CQServer.h"
#include "kestrun/testserver/TestServer.h"

namespace kestrun_test {

using namespace std::chrono_literals;
namespace ts = kestrun::testserver;

inline const std::string kPrint = "\xff\xff\xff\xffprint\n";
inline const std::string kQwHead = "\xff\xff\xff\xffn";

inline ts::Config config_for(ts::Game game) {
    ts::Config config;
    config.game = game;
    config.rconPassword = "secret";
    config.keys = {{"sv_hostname", "Box"}, {"mapname", "q3dm17"}, {"sv_maxclients", "8"}};
    config.players = {{1, 5, 3, 45, "^1Red\x1b\xe9", "base", 0, 0}, {2, -1, 9, 999, "two words"}};
    return config;
}

// One handle aimed at one test server; a 1-second wait keeps the silent cases short.
class Exchange : public testing::Test {
protected:
    void start(ts::Config config) {
        server = std::make_unique<ts::TestServer>(std::move(config));
        handle.set_type(static_cast<int>(server->config().game));
        handle.set_udp_port(server->port());
        handle.set_rcon_password("secret");
        handle.set_timeout(1);
    }
    void start(ts::Game game) { start(config_for(game)); }

    std::string text(const char* reply) { return reply ? std::string(reply) : "<null>"; }

    std::unique_ptr<ts::TestServer> server;
    CQServer handle;
};

} // namespace kestrun_test
