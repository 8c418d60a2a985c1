// libkestrun: one QuakeWorld, Quake 2 or Quake 3: Arena server reached over UDP.
//
// A CQServer handle owns one UDP socket, one 8192-byte buffer that carries first the request and
// then the gathered reply, and two fixed tables into which status replies are parsed. It never
// allocates, never throws and never shows anything: failures come back as -1 or a null pointer.
// Text results point into the handle and stay valid until its next query.
//
// The header needs no platform socket header: the socket is a plain integer and the server's
// address lies in opaque storage that only the library reads.
#pragma once

#include <cstdint>

#include "kestrun/export.h"

// The sizes of CQServer::keys and CQServer::players.
inline constexpr int kKeyTableSize = 32;
inline constexpr int kPlayerTableSize = 64;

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

    char* status();
    char* rcon(const char* command);

    int get_keys();
    int get_players();
    char* get_key(const char* name);
    // One status query that refills both tables from its one reply; returns the reply text as
    // status() does, or null with both tables unchanged.
    char* get_status();

private:
    char* send_recv();

    SocketHandle udp_socket;
    std::int32_t server_type;
    alignas(8) unsigned char server_addr[128]; // the platform's socket address of the server
    char password[64];
    std::uint32_t reply_timeout;
    char io_buffer[8192];

public:
    ServerKey keys[kKeyTableSize];
    PlayerRecord players[kPlayerTableSize];
};
