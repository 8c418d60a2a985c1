// SPDX-License-Identifier: GPL-3.0-or-later
// The real servers of a GoogleTest program: started once before its first test and stopped after
// its last, whatever happened in between.
#pragma once

#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "RealServer.h"

namespace kestrun::realservers {

class ServersEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        owned_ = RealServers::Start();
        servers = &owned_;
    }
    void TearDown() override {
        servers = nullptr;
        owned_ = {};
    }

    static inline RealServers* servers = nullptr;

private:
    RealServers owned_;
};

// A case run on one of the servers, over IPv4 or IPv6; a failure shows what that server printed
// last.
class OnRealServer : public ::testing::TestWithParam<Target> {
protected:
    void SetUp() override {
        ASSERT_NE(ServersEnvironment::servers, nullptr);
        ASSERT_TRUE(Server().Ready()) << Server().Problem();
        ASSERT_FALSE(Host().empty()) << Name(TheGame()) << " serves no IPv6";
    }

    void TearDown() override {
        if (HasFailure() && ServersEnvironment::servers != nullptr)
            std::cerr << Server().Problem();
    }

    kestrun::realservers::Game TheGame() const { return GetParam().game; }
    RealServer& Server() { return ServersEnvironment::servers->Of(TheGame()); }
    // The address the case talks to: "127.0.0.1" or "::1", "127.0.0.1:PORT" or "[::1]:PORT".
    std::string Host() { return GetParam().ipv6 ? Server().Host6() : Server().Host(); }
    std::string Address() { return GetParam().ipv6 ? Server().Address6() : Server().Address(); }
};

inline std::string ParamName(const ::testing::TestParamInfo<Target>& info) {
    return std::string(Name(info.param.game)) + (info.param.ipv6 ? "Ipv6" : "");
}

} // namespace kestrun::realservers
