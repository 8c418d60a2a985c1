// SPDX-License-Identifier: GPL-3.0-or-later
// The object names of the history graph's controls, by which tests and screen readers' scripts
// find them.
#pragma once

namespace graphs {

inline constexpr char kHistoryGraph[] = "historyGraph";
inline constexpr char kGraphSpan[] = "historyGraphSpan";
inline constexpr char kGraphChart[] = "historyGraphChart";
inline constexpr char kGraphUptime[] = "historyGraphUptime";
inline constexpr char kGraphSummary[] = "historyGraphSummary";
inline constexpr char kGraphMaps[] = "historyGraphMaps";
inline constexpr char kGraphWindow[] = "historyGraphWindow";

} // namespace graphs
