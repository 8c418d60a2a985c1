// The console commands the window composes itself, as each game takes them.
#pragma once

#include <QByteArray>

#include "kestrun/CQServer.h"
#include "kestrun/core/GameType.h"

// Gives a server key or console variable a new value: "map VALUE" for exactly "mapname",
// `KEY "VALUE"` on QuakeWorld, `set KEY "VALUE"` elsewhere. Keys and values go out as they are:
// the operator sees and types the exact text.
QByteArray ChangeKeyCommand(const QByteArray& key, const QByteArray& value,
                            kestrun::core::GameType type);

// Kicks a player: QuakeWorld by user id. The others take the name as one argument only when it is
// quoted; unquoted, a name with a blank would go out as several words.
QByteArray KickCommand(const PlayerRecord& player, const QByteArray& shownName,
                       kestrun::core::GameType type);
