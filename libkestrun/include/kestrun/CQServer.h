// SPDX-License-Identifier: GPL-3.0-or-later
// libkestrun: one QuakeWorld, Quake 2, Quake 3: Arena or DarkPlaces server reached over UDP (IPv4
// or IPv6).
//
// A CQServer handle owns one UDP socket, one 8192-byte buffer that carries first the request and
// then the reply text that status() and rcon() return (cut at 8191 characters), the whole reply
// of its last exchange (up to kReplyCapacity characters of text) and two fixed tables into which
// status replies are parsed. It never allocates, never throws and never shows anything: failures
// come back as -1 or a null pointer. Text results point into the handle and stay valid until its
// next query. The handle is big (about 330 KB): keep it in static or heap storage, or on a stack
// that has room for it.
//
// The header needs no platform socket header: the socket is a plain integer and the server's
// address lies in opaque storage that only the library reads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kestrun/export.h"

// The sizes of CQServer::keys and CQServer::players.
inline constexpr int kKeyTableSize = 32;
inline constexpr int kPlayerTableSize = 64;
// The longest reply text a handle gathers whole (get_reply), not counting the game's head in
// front of it; a longer one is cut there.
inline constexpr std::size_t kReplyCapacity = 256 * 1024;
// Room beyond kReplyCapacity for that head ("\xff\xff\xff\xffprint\n" is the longest).
inline constexpr std::size_t kReplyHeadRoom = 10;
// Room for the largest UDP datagram, so that none is cut on arrival.
inline constexpr std::size_t kDatagramCapacity = 65536;

// One entry of CQServer::keys. The table holds at most 31 pairs sorted by key without regard to
// case, always followed by an end entry whose key is empty.
struct ServerKey {
    char key[32];
    char value[64];
};

// One entry of CQServer::players, in the order of the reply's lines. When fewer than 64 records
// are stored, the entry after the last one has an empty name.
struct PlayerRecord {
    std::int32_t userid; // QuakeWorld only: the number its kick command takes
    std::int32_t score;
    std::int32_t ping;
    std::int32_t reserved;
    char name[32];
};

// One pair of the last status reply's info string, whole and in reply order. The spans point into
// the handle and are not NUL-terminated.
struct StatusPair {
    const char* key;
    std::size_t key_length;
    const char* value;
    std::size_t value_length;
};

// One player line of the last status reply, whole and in reply order. The spans point into the
// handle and are not NUL-terminated.
struct StatusPlayer {
    const char* name; // as sent, between the quotes; may be empty
    std::size_t name_length;
    std::int32_t userid; // QuakeWorld only, else 0
    std::int32_t score;  // a float score reads as its integer part, a text one as 0
    std::int32_t ping;
    std::int32_t team; // -1 when the line has no team field
    const char* line;  // the whole line as sent
    std::size_t line_length;
};

class KESTRUN_EXPORT CQServer {
public:
#ifdef _WIN32
    using SocketHandle = std::uintptr_t; // a Winsock SOCKET
#else
    using SocketHandle = int;
#endif

    static const char default_address[]; // "127.0.0.1"
    static const char no_password[];     // ""

    CQServer(int type, const char* address = default_address, unsigned short port = 27960,
             const char* password = no_password);
    CQServer();
    ~CQServer();
    CQServer& operator=(const CQServer& other);
    CQServer(const CQServer&) = delete; // a second owner of the socket would close it twice

    int set_type(int type);
    int set_address(const char* address);
    void set_udp_port(unsigned short port);
    void set_rcon_password(const char* password);
    void set_timeout(unsigned int seconds);

    int get_type();
    char* get_ip_address();
    unsigned short get_udp_port();
    char* get_rcon_password();
    unsigned int get_timeout();

    // On a handle of type 0 a status query asks in both protocols at once (Quake 3's
    // "getstatus" and the "status" QuakeWorld and Quake 2 share) and takes the first status reply
    // of either, read by its own head: how a caller learns the game without waiting out a
    // silent probe. The type stays 0.
    char* status();
    char* rcon(const char* command);

    // Why the last set_address, status or rcon (and so get_keys, get_players or get_status)
    // failed, when it failed for a reason other than silence: 0 after a success, and after a
    // request that went out and had no reply within the time-out. Otherwise an errno code (on
    // Windows, a failed send gives Winsock's):
    // - set_address: EDESTADDRREQ for 0.0.0.0, :: or a name that resolves to them (this host's
    //   every address, no server's); ENXIO for a name the resolver does not know, EAGAIN when it
    //   could not answer for now; EINVAL for a null or empty address.
    // - status, rcon: the error of the send that failed (ENETUNREACH, EHOSTUNREACH, EACCES, EINVAL
    //   for port 0, ...): the request never went out, and the call returned at once without
    //   waiting.
    // - status, rcon: ECONNREFUSED when the server's host refused the request (nothing listens on
    //   that port; reported on Linux): the call returned as soon as the refusal came.
    int get_last_error();

    int get_keys();
    int get_players();
    char* get_key(const char* name);
    // One status query that refills both tables from its one reply; returns the reply text as
    // status() does, or null with both tables unchanged.
    char* get_status();

    // The complete view of the last reply taken by get_status, get_keys, get_players or status,
    // valid until the next query through the handle. Start with cursor 0; each call gives 0 and
    // the next pair (or player line) in reply order, then -1 at the end, and -1 at once when
    // the last exchange brought no status reply.
    int next_status_pair(int& cursor, StatusPair& pair);
    int next_status_player(int& cursor, StatusPlayer& player);

    // The whole text of the last exchange's reply (prefix and first head included, repeated
    // heads dropped), its length, and whether it was cut: it went beyond kReplyCapacity
    // characters after its head, or the reply timeout ended it while its next datagram could
    // still come. Null when the last exchange had no reply.
    const char* get_reply(std::size_t& length, bool& cut);

private:
    char* send_recv();

    SocketHandle udp_socket;
    std::int32_t server_type;
    alignas(8) unsigned char server_addr[128]; // the platform's socket address of the server
    char password[64];
    std::uint32_t reply_timeout;
    char io_buffer[8192];
    char address_text[64];      // what get_ip_address returns
    std::int32_t socket_family; // of udp_socket; 0 when the handle never had a socket
    std::int32_t reply_dialect; // the last reply's status layout; 0 when it is no status reply
    std::uint32_t reply_length;
    bool reply_taken;
    bool reply_cut;

public:
    ServerKey keys[kKeyTableSize];

private:
    // In the two bytes that aligning players leaves free, so that no member moves.
    std::int16_t last_error;

public:
    PlayerRecord players[kPlayerTableSize];

private:
    char datagram_area[kDatagramCapacity];
    char reply_text[kReplyHeadRoom + kReplyCapacity + 1];
};
