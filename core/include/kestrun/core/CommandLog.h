// SPDX-License-Identifier: GPL-3.0-or-later
// The record of what was done: every command sent to a server, with its time and the first lines
// of its reply, appended to one file per server under $XDG_STATE_HOME/kestrun/
// (~/.local/state/kestrun/). A password never reaches it. A reply gives at most its first 10
// lines and 2,000 bytes, and "[...]" when it held more.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "kestrun/core/ServerAddress.h"

namespace kestrun::core {

// $XDG_STATE_HOME/kestrun, or ~/.local/state/kestrun when it is unset or not absolute.
std::filesystem::path commandLogFolder();
// The server's file in `folder`: its address and port in a file name of safe characters.
std::filesystem::path commandLogFile(const std::filesystem::path& folder,
                                     const ServerAddress& server);
// Makes the folder and each missing one above it, for its owner alone (0700). False when it is
// not there after.
bool createCommandLogFolder(const std::filesystem::path& folder);

// Appends one entry: "2027-01-04T18:30:00+0000 COMMAND", then the reply's first lines, indented;
// `password`, wherever the command or reply holds it, is written as "********". Creates the
// folder (mode 0700) and file (0600) when they are missing. False when it could not write.
bool appendCommandLog(const std::filesystem::path& folder, const ServerAddress& server,
                      std::string_view command, std::string_view reply, std::string_view password,
                      std::chrono::system_clock::time_point when);

} // namespace kestrun::core
