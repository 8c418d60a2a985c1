// SPDX-License-Identifier: GPL-3.0-or-later
// The roles the window's list models answer beyond Qt's own.
#pragma once

#include <Qt>

namespace ListRoles {

// QByteArray: a cell's text as the game draws it, colour codes included (a QuakeWorld key's
// value already through the game's character table). Qt::DisplayRole is the same text without
// its codes, for what reads plain text: the filter, tooltips, a screen reader.
inline constexpr int ShownBytes = Qt::UserRole;
// int, a kestrun::core::ColourDialect: how the codes of ShownBytes are read.
inline constexpr int ColourDialect = Qt::UserRole + 1;
// bool: the row is a note about the list (a cut listing), not one of its entries.
inline constexpr int Notice = Qt::UserRole + 2;
// QByteArray: a history row's whole entry, password included.
inline constexpr int Entry = Qt::UserRole + 3;
// QByteArray: what the row stands for, the same across refreshes (a player, a key, a watched
// server), so that a selection follows it to another row, or ends when it goes.
inline constexpr int RowKey = Qt::UserRole + 4;

} // namespace ListRoles
