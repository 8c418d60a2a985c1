// SPDX-License-Identifier: GPL-3.0-or-later
// libkestrun: many servers asked for their status at once.
//
// A CQServer handle owns a socket and 330 KB of buffers for one server and waits for each reply in
// turn: the right shape for one server's console, the wrong one for a thousand servers' status. A
// StatusSweep sends every status request through one socket per address family, matches each
// reply to its server by the address and port it came from, and keeps one status datagram per
// server. Unlike CQServer it allocates (a few hundred bytes a server and its reply), and it never
// throws: out of memory, add() fails.
#pragma once

#include <cstddef>

#include "kestrun/CQServer.h"
#include "kestrun/export.h"

namespace kestrun {

class KESTRUN_EXPORT StatusSweep {
public:
    // What became of one server's request.
    enum State : int {
        waiting = 0,     // not asked yet, or asked and not answered within its wait so far
        answered = 1,    // its status reply is kept
        no_reply = 2,    // asked, no status reply within the time-out
        bad_address = 3, // the address does not resolve, or is no server's (0.0.0.0, ::)
        send_failed = 4, // the request could not be sent (error() tells why)
        refused = 5,     // the server's host refused it: nothing listens on that port
    };

    StatusSweep();
    ~StatusSweep();
    StatusSweep(const StatusSweep&) = delete;
    StatusSweep& operator=(const StatusSweep&) = delete;

    // Adds a server: a numeric IPv4 or IPv6 address or a host name (resolved here, which blocks
    // for as long as the resolver takes; a name with an IPv4 address is reached over IPv4), a
    // port, and CQServer's type code, or 0 to learn the game from the reply (the request of both
    // protocols goes out, and the first status reply of either counts). Returns the server's
    // index (0, 1, ... in the order added), or -1 when out of memory. An address that does not
    // resolve is added too, as bad_address.
    int add(const char* address, unsigned short port, int type);

    // How long each server's request waits for its answer, counted from its first send (default
    // 2000 ms); how long an unanswered request waits before it is sent again, at most twice (0:
    // never again; by default as a CQServer does over its wait: at half the wait and at three
    // quarters of it, never sooner than 500 ms after the last send, so that a rate-limited server
    // is not provoked), and at most how many requests are out at once (default 128: replies queue
    // in one socket's buffer, which must not overflow). A request unanswered for 250 ms gives its
    // place up. First requests go out before any request is sent again, so that every server is
    // asked however many are silent; a request sent again too late for its server's wait is not
    // sent at all.
    void set_timeout_ms(unsigned int milliseconds);
    void set_resend_ms(unsigned int milliseconds);
    void set_max_in_flight(unsigned int requests);

    // Called once for each server whose outcome is known, as soon as it is: its answer, its
    // refusal, the end of its own wait, or an address that names no server. It may read the
    // server's results, and must not add, clear or run.
    using Done = void (*)(void* context, int index);

    // Asks every server added that has not answered, concurrently, and waits until each has
    // answered or waited its own time-out: with many silent servers the sweep lasts longer than
    // one time-out, as at most max_in_flight requests are out at once. Returns how many servers
    // have answered.
    int run();
    int run(Done done, void* context);
    // Asks the servers added or asked again since, and continues requests still out, for at most
    // `milliseconds`; returns how many servers are still asked (the next call continues them).
    int run_for(unsigned int milliseconds, Done done = nullptr, void* context = nullptr);
    // The server is asked anew by the next run_for() or run(), answered or not; its reply is
    // given up then. Nothing while it is still asked.
    void ask_again(int index);

    int count() const;
    State state(int index) const;
    // The errno of a failed send, or why a bad_address names no server (EDESTADDRREQ for
    // 0.0.0.0 and ::, ENXIO for a name the resolver does not know, EAGAIN when it could not answer
    // for now), else 0.
    int error(int index) const;
    // CQServer's type code: the one given, or for 0 the layout of the reply (1 QuakeWorld,
    // 2 Quake 2, 3 the Quake 3 protocol, which DarkPlaces speaks too), 0 while unknown.
    int type(int index) const;
    // From the first request of the server's wait to its reply: a reply cannot be told apart
    // from the answer to a request sent again, so this is how long the server took at most.
    unsigned int ping_ms(int index) const;
    // The numeric address asked ("127.0.0.1", "::1"), or the text given when it did not resolve.
    const char* address_text(int index) const;
    unsigned short port(int index) const;

    // The reply datagram's text (the prefix included), valid until clear() or the sweep's end;
    // null unless answered.
    const char* reply(int index, std::size_t& length) const;
    // The reply's info-string pairs and player lines in reply order, as CQServer's functions of
    // the same name give them: start with cursor 0; -1 at the end or unless answered.
    int next_status_pair(int index, int& cursor, StatusPair& pair) const;
    int next_status_player(int index, int& cursor, StatusPlayer& player) const;

    // Forgets every server.
    void clear();

private:
    struct Sweep;
    Sweep* sweep;
};

} // namespace kestrun
