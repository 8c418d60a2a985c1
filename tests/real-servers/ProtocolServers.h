// SPDX-License-Identifier: GPL-3.0-or-later
// The servers of RealServerProtocolTest, started once before its first test and stopped after its
// last: Nexuiz (DarkPlaces) on 127.0.0.1 and ::1, OpenArena on ::1 alone and on 127.0.0.1, and
// mvdsv.
#pragma once

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

#include "RealServer.h"

namespace kestrun::realservers {

class ProtocolServers : public ::testing::Environment {
public:
    void SetUp() override {
        darkPlaces = std::make_unique<RealServer>(Game::DarkPlaces);
        openArena6 = std::make_unique<RealServer>(Game::OpenArena, LaunchOptions{.ipv6 = true});
        quakeWorld = std::make_unique<RealServer>(Game::QuakeWorld);
        openArena = std::make_unique<RealServer>(Game::OpenArena);
        darkPlaces->WaitUntilReady();
        openArena6->WaitUntilReady();
        quakeWorld->WaitUntilReady();
        openArena->WaitUntilReady();
    }
    void TearDown() override {
        darkPlaces.reset();
        openArena6.reset();
        quakeWorld.reset();
        openArena.reset();
    }

    static inline std::unique_ptr<RealServer> darkPlaces;
    static inline std::unique_ptr<RealServer> openArena6;
    static inline std::unique_ptr<RealServer> quakeWorld;
    static inline std::unique_ptr<RealServer> openArena;
};

// A case on one of them; a failure shows what the server printed last.
class OnProtocolServer : public ::testing::Test {
protected:
    virtual RealServer* Subject() const = 0;

    void SetUp() override {
        ASSERT_NE(Subject(), nullptr);
        ASSERT_TRUE(Subject()->Ready()) << Subject()->Problem();
    }
    void TearDown() override {
        if (HasFailure() && Subject() != nullptr)
            std::cerr << Subject()->Problem();
    }
    RealServer& Server() const { return *Subject(); }
};

} // namespace kestrun::realservers
