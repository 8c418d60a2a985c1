// SPDX-License-Identifier: GPL-3.0-or-later
// The players window's words: how long a session lasted, and the line under its list.
#pragma once

#include <cstdint>
#include <vector>

#include <QString>

#include "kestrun/core/HistoryRows.h"

// "1 h 20 min", "5 min", "2 h", "under 1 min".
QString durationText(std::int64_t seconds);
// "12 sessions of 3 names on 2 servers.", or "No player of that name was seen."
QString sessionsLine(const std::vector<kestrun::core::PlayerSession>& sessions);
