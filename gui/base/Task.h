// SPDX-License-Identifier: GPL-3.0-or-later
// A handler that waits for the network without blocking the window is a QCoro task: a C++20
// coroutine that starts at once when called, runs up to its first wait, and carries on from there
// when the result arrives, still on the window's thread. Another handler can co_await it and read
// its result; a caller that drops it (a button's clicked signal) leaves it running on its own.
#pragma once

#include <QCoroTask>

namespace fw {

template <typename T = void>
using Task = QCoro::Task<T>;

} // namespace fw
