// SPDX-License-Identifier: GPL-3.0-or-later
// What the window asks before it forgets part of the history, which cannot be undone.
#pragma once

#include <optional>

#include <QString>

class QWidget;

// Whether to forget every round and session of the server `name`.
bool confirmForgetServer(QWidget* owner, const QString& name);
// How many days of history to keep (what is older is forgotten); none when declined.
std::optional<int> askDaysToKeep(QWidget* owner);
