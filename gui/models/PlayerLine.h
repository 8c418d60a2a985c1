// SPDX-License-Identifier: GPL-3.0-or-later
// One player line of a status reply, whole: what the session reads and the players list holds.
#pragma once

#include <cstdint>

#include <QByteArray>

struct PlayerLine {
    int record = -1;         // the line's place among the reply's player lines
    std::int32_t userid = 0; // QuakeWorld only: what its kick takes
    std::int32_t score = 0;
    std::int32_t ping = 0;
    QByteArray name; // as sent
};
