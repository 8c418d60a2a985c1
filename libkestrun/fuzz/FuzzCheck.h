// SPDX-License-Identifier: GPL-3.0-or-later
// A broken invariant must stop the fuzzer with a message saying which one, so the crash file it
// leaves behind is easy to triage.
#pragma once

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
