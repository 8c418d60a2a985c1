// SPDX-License-Identifier: GPL-3.0-or-later
// history and seen run in a program of their own, kestrun-query-history, so that SQLite and the
// history's code are loaded by those two commands only and cost every other query nothing.
#pragma once

namespace kestrun::query {

// Replaces this process with kestrun-query-history, given the same arguments (argv as main's, of at
// least one entry); returns only when no such program could be run, with kExitNoHistoryProgram and
// its message said.
int execHistoryProgram(char* const* argv);

} // namespace kestrun::query
