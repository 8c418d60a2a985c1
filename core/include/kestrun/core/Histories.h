// SPDX-License-Identifier: GPL-3.0-or-later
// How much Kestrun remembers between runs.
#pragma once

namespace kestrun::core {

inline constexpr int kServerHistorySize = 10;
inline constexpr int kCommandHistorySize = 20;

} // namespace kestrun::core
