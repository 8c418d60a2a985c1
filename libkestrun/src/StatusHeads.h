// The heads that begin the games' status replies, and what they tell about the reply.
#pragma once

namespace kestrun {

// QuakeWorld and Quake 2 both answer the request "status", so for those two types the reply's
// own head tells how its lines are laid out: "\xff\xff\xff\xffn" is QuakeWorld (1),
// "\xff\xff\xff\xffprint\n" Quake 2 (2). Any other type, or a reply with neither head, is read
// as the handle's type says.
int status_dialect(const char* reply, int server_type);

} // namespace kestrun
