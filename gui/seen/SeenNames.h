// SPDX-License-Identifier: GPL-3.0-or-later
// The object names of the players window's controls and of the forgetting's questions, for code,
// tests and screen readers' scripts.
#pragma once

namespace seen {

inline constexpr char kPlayersDialog[] = "playersDialog";
inline constexpr char kPlayersName[] = "playersName";
inline constexpr char kPlayersScope[] = "playersScope";
inline constexpr char kPlayersList[] = "playersList";
inline constexpr char kPlayersSummary[] = "playersSummary";
inline constexpr char kForgetDaysDialog[] = "forgetDaysDialog";
inline constexpr char kForgetDays[] = "forgetDays";

} // namespace seen
