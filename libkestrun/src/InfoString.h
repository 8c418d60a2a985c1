// SPDX-License-Identifier: GPL-3.0-or-later
// The key table: the info string of a status reply as CQServer::keys holds it.
#pragma once

#include <string_view>

#include "kestrun/CQServer.h"

namespace kestrun {

// How much of a reply the key table looks at: the info string comes first, and real ones are
// far shorter. The complete view of a reply has no such limit.
inline constexpr int kInfoTextLimit = 3071;
inline constexpr int kMaxKeyPairs = kKeyTableSize - 1;

// Refills `keys` from the info string of `reply` and sorts it; returns the number of pairs. The
// pairs are read by the info-string grammar up to the end of the info string's line (see
// StatusReply.h), the first 31 with a non-empty key, cut to 31 and 63 characters. The reply's
// head tells where the info string is; `server_type` only matters for a reply without one.
// A zero byte in a key or value ends that field in the table, and nothing else.
int parse_info_string(std::string_view reply, ServerKey (&keys)[kKeyTableSize],
                      int server_type = 3);

// Orders keys byte by byte as unsigned values after folding A-Z to a-z; a prefix sorts first.
int compare_keys(const char* left, const char* right);

// The value of `name` in a parsed table, compared as compare_keys does; null when absent.
char* find_key(ServerKey (&keys)[kKeyTableSize], const char* name);

} // namespace kestrun
