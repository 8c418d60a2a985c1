// SPDX-License-Identifier: GPL-3.0-or-later
// The main() of the GoogleTest programs: both real servers start once for the whole program.
#include <gtest/gtest.h>

#include "ServersEnvironment.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new kestrun::realservers::ServersEnvironment);
    return RUN_ALL_TESTS();
}
