// SPDX-License-Identifier: GPL-3.0-or-later
// history and seen: the history file read, never written, and printed.
#pragma once

#include "Options.h"

namespace kestrun::query {

// The exit status; a file that cannot be read is kExitNoHistory, with its message.
int runHistory(const Options& options);

} // namespace kestrun::query
