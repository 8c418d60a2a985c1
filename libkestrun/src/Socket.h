// The few socket calls the handle needs, the same on BSD sockets and Winsock.
#pragma once

#include <cstddef>

#include "kestrun/CQServer.h"

namespace kestrun::net {

using Handle = CQServer::SocketHandle;

enum class Wait { Readable, TimedOut, Failed };

// Winsock wants one start-up call per process user; elsewhere this does nothing.
void startup();

Handle invalid_handle();
Handle open_udp();
void close(Handle socket);

// Bytes sent, or -1.
long send_to(Handle socket, const void* data, std::size_t size, const sockaddr_in& to);
// Bytes received (a longer datagram is cut to `capacity`, or fails, as the platform has it), or -1.
long receive_from(Handle socket, void* buffer, std::size_t capacity, sockaddr_in& from);
// Waits at most `milliseconds` (0: only looks) until a datagram is queued.
Wait wait_readable(Handle socket, int milliseconds);

// Strict a.b.c.d; false for anything else.
bool parse_dotted(const char* text, in_addr& address);
// First IPv4 address of a host name; blocks for as long as the resolver takes.
bool resolve_ipv4(const char* name, in_addr& address);
// Dotted text in storage of the calling thread, overwritten by its next conversion.
char* to_dotted(in_addr address);

} // namespace kestrun::net
