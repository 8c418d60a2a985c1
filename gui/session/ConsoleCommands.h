// SPDX-License-Identifier: GPL-3.0-or-later
// The console commands the window composes itself, as each game takes them.
#pragma once

#include <cstdint>

#include <QByteArray>

#include "kestrun/core/GameType.h"

// Gives a server key or console variable a new value: "map VALUE" for exactly "mapname",
// `KEY "VALUE"` on QuakeWorld, `set KEY "VALUE"` elsewhere. Keys and values go out as they are:
// the operator sees and types the exact text.
QByteArray ChangeKeyCommand(const QByteArray& key, const QByteArray& value,
                            kestrun::core::GameType type);

// Why `value` cannot reach a server of `type` through ChangeKeyCommand, for the operator; empty
// when it can. A game that rebuilds the command from its words (core::rconKeepsQuotes) would take
// a value with blanks as several words.
QByteArray ChangeKeyProblem(const QByteArray& value, kestrun::core::GameType type);

// Kicks a player: QuakeWorld by user id, the others by name. They take the name as one argument
// only when it is quoted; unquoted, a name with a blank would go out as several words.
QByteArray KickCommand(std::int32_t userid, const QByteArray& name, kestrun::core::GameType type);
