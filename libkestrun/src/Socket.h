// SPDX-License-Identifier: GPL-3.0-or-later
// The few socket calls the handle needs, the same on BSD sockets and Winsock. Only the library's
// own sources include this: it brings in the platform's socket headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include "kestrun/CQServer.h"

namespace kestrun::net {

using Handle = CQServer::SocketHandle;
using Address = sockaddr_storage;

enum class Wait { Readable, TimedOut, Failed };

// Winsock wants one start-up call per process user; elsewhere this does nothing.
void startup();

Handle invalid_handle();
Handle open_udp(int family);
void close(Handle socket);

// Bytes sent, or -1.
long send_to(Handle socket, const void* data, std::size_t size, const Address& to);
// Bytes received (a longer datagram is cut to `capacity`, or fails, as the platform has it), or -1.
long receive_from(Handle socket, void* buffer, std::size_t capacity, Address& from);
// Waits at most `milliseconds` (0: only looks) until a datagram is queued.
Wait wait_readable(Handle socket, int milliseconds);

// The handle keeps its server's address in opaque bytes; these move it in and out.
Address load_address(const unsigned char* bytes);
void store_address(unsigned char* bytes, const Address& address);

// An IPv4 address with no port.
Address ipv4_address(std::uint32_t network_order);
int family_of(const Address& address);
// The scope id a datagram from `address` carries as the system reports it: the link of a
// link-local address, 0 for every other address ("::1%1" answers from ::1, scope 0).
std::uint32_t reported_scope(const Address& address);
// Appends the address's own bytes (4 for IPv4, 16 for IPv6), without port or scope.
void append_host_bytes(const Address& address, std::string& out);
// The same family, address, port and reported scope.
bool same_endpoint(const Address& left, const Address& right);
std::uint16_t port_of(const Address& address); // host order
void set_port(Address& address, std::uint16_t port);

// Strict a.b.c.d or an IPv6 literal such as ::1 (no brackets); false for anything else. The port
// is kept.
bool parse_numeric(const char* text, Address& address);
// The first IPv4 address of a host name, or its first IPv6 address when it has no IPv4 one (a
// scoped literal such as fe80::1%eth0 too); blocks for as long as the resolver takes. The port is
// kept. 0, or ENXIO for a name the resolver does not know, EAGAIN when it could not answer for
// now (the address is then left alone).
int resolve(const char* name, Address& address);
// 0.0.0.0 or :: (or ::ffff:0.0.0.0), which name this host's every address and no server.
bool is_unspecified(const Address& address);
// The server that `text` names, as set_address and a sweep take it: a numeric address, else a
// host name by resolve(). 0, or why it names no server: EINVAL for null or empty text,
// resolve()'s error, or EDESTADDRREQ for an unspecified address. The port is kept; on failure the
// address is left alone.
int server_address(const char* text, Address& address);

// A datagram already queued, without waiting: bytes received, or -1 when none is queued (or on
// error).
long receive_queued(Handle socket, void* buffer, std::size_t capacity, Address& from);
// Asks the system to report, on this socket, the destinations that refused a datagram (an ICMP
// port unreachable: nothing listens there). Linux only; elsewhere nothing.
void report_refusals(Handle socket);
// Reads one such report: true with the refusing destination in `to`; false when none is queued.
bool next_refusal(Handle socket, Address& to);

// The error of the last failed call (errno, or Winsock's).
int last_error();
// Waits at most `milliseconds` until a datagram is queued on one of `count` (at most 2) sockets;
// returns a mask with bit i set for each socket i that has one, 0 when none.
int wait_readable_any(const Handle* sockets, int count, int milliseconds);

// The address as numeric text ("::1", "fe80::1%2"), cut to `capacity` and terminated.
void to_text(const Address& address, char* text, std::size_t capacity);

} // namespace kestrun::net
