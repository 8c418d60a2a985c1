// SPDX-License-Identifier: GPL-3.0-or-later
// The status of many servers as a table, one line a server.
#pragma once

#include <span>
#include <string>

#include "ListOutput.h"

namespace kestrun::query {

// A heading, then one line a server in the order given: name, address (as given), game, map,
// players ("2/12", or "2" when the reply has no limit), ping in ms, and state ("up", or why not:
// "no reply", ...). Columns aligned on the widest cell; server text as the game draws it unless
// `raw`, and terminal-safe. Only the summaries are read, not the tables.
std::string renderServerTable(std::span<const ServerResult> results, bool raw = false);

} // namespace kestrun::query
