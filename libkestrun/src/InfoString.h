// The info string of a status reply: backslash-separated key/value pairs.
#pragma once

#include "kestrun/CQServer.h"

namespace kestrun {

// How much of a reply the key parser looks at: the info string comes first, and real ones are
// far shorter.
inline constexpr int kInfoTextLimit = 3071;
inline constexpr int kMaxKeyPairs = kKeyTableSize - 1;

// Refills `keys` from the info string in `reply` and sorts it; returns the number of pairs.
// Every run of backslashes separates two tokens; a newline is an ordinary character, so only the
// value of the last pair is cut at its first newline (the player lines behind it).
int parse_info_string(const char* reply, ServerKey (&keys)[kKeyTableSize]);

// Orders keys byte by byte as unsigned values after folding A-Z to a-z; a prefix sorts first.
int compare_keys(const char* left, const char* right);

// The value of `name` in a parsed table, compared as compare_keys does; null when absent.
char* find_key(ServerKey (&keys)[kKeyTableSize], const char* name);

} // namespace kestrun
