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

// A case run on one of the servers; a failure shows what that server printed last.
class OnRealServer : public ::testing::TestWithParam<Game> {
protected:
    void SetUp() override {
        ASSERT_NE(ServersEnvironment::servers, nullptr);
        ASSERT_TRUE(Server().Ready()) << Server().Problem();
    }

    void TearDown() override {
        if (HasFailure() && ServersEnvironment::servers != nullptr)
            std::cerr << Server().Problem();
    }

    RealServer& Server() { return ServersEnvironment::servers->Of(GetParam()); }
};

inline std::string ParamName(const ::testing::TestParamInfo<Game>& info) {
    return Name(info.param);
}

} // namespace kestrun::realservers
