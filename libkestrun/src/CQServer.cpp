// SPDX-License-Identifier: GPL-3.0-or-later
// The handle: construction, copying and the setters and getters.
#include "kestrun/CQServer.h"
#include "GameCodes.h"

#include <cstring>

#include "Socket.h"
#include "TextCopy.h"

const char CQServer::default_address[] = "127.0.0.1";
const char CQServer::no_password[] = "";

namespace {

namespace net = kestrun::net;

constexpr std::uint32_t kDefaultReplyTimeout = 2;

// A port nobody listens on answers with an ICMP "port unreachable", which ends the wait at once.
net::Handle open_socket(int family) {
    const net::Handle socket = net::open_udp(family);
    if (socket != net::invalid_handle())
        net::report_refusals(socket);
    return socket;
}

// Stores `address` as the server's and makes the socket fit its family: a socket of the other
// family is closed and one of this family opened. When that fails, the socket stays invalid and
// every query fails at its send, as for a handle that never had a socket.
void aim(net::Handle& socket, std::int32_t& socket_family, unsigned char* server_addr,
         const net::Address& address) {
    net::store_address(server_addr, address);
    const int family = net::family_of(address);
    if (socket_family == 0 || family == socket_family)
        return; // a handle that never had a socket stays without one
    net::close(socket);
    socket = open_socket(family);
    socket_family = family;
}

} // namespace

CQServer::CQServer() : CQServer(3, default_address, 27960, no_password) {}

CQServer::CQServer(int type, const char* address, unsigned short port, const char* password_)
    : udp_socket(net::invalid_handle()), server_type(0), server_addr{}, password{},
      reply_timeout(0), io_buffer{}, address_text{}, socket_family(0), reply_dialect(0),
      reply_length(0), reply_taken(false), reply_cut(false), keys{}, last_error(0), players{} {
    // The receive area and the reply store are only ever read up to what was written.
    reply_text[0] = '\0';
    net::startup();
    udp_socket = open_socket(AF_INET);
    if (udp_socket == net::invalid_handle())
        return; // unusable: type 0 and zero address, so every query fails without sending
    socket_family = AF_INET;
    reply_timeout = kDefaultReplyTimeout;
    net::store_address(server_addr, net::ipv4_address(0));
    set_type(type);
    set_address(address);
    set_udp_port(port);
    set_rcon_password(password_);
}

CQServer::~CQServer() {
    net::close(udp_socket);
}

CQServer& CQServer::operator=(const CQServer& other) {
    if (this == &other)
        return *this;
    server_type = other.server_type;
    aim(udp_socket, socket_family, server_addr, net::load_address(other.server_addr));
    std::memcpy(password, other.password, sizeof password);
    reply_timeout = other.reply_timeout;
    std::memcpy(io_buffer, other.io_buffer, sizeof io_buffer);
    std::memcpy(keys, other.keys, sizeof keys);
    std::memcpy(players, other.players, sizeof players);
    reply_dialect = other.reply_dialect;
    reply_length = other.reply_length;
    reply_taken = other.reply_taken;
    reply_cut = other.reply_cut;
    last_error = other.last_error;
    std::memcpy(reply_text, other.reply_text, other.reply_length + 1);
    return *this;
}

int CQServer::set_type(int type) {
    if (!kestrun::game_code::is_valid(type))
        return -1;
    server_type = type;
    return 0;
}

int CQServer::set_address(const char* address) {
    net::Address stored = net::load_address(server_addr);
    last_error = static_cast<std::int16_t>(net::server_address(address, stored));
    if (last_error == 0) {
        aim(udp_socket, socket_family, server_addr, stored);
        return 0;
    }
    // Left behind on failure: the limited-broadcast address, to which the socket (without
    // broadcast permission) cannot send, so every query fails until a good address is set.
    net::Address broadcast = net::ipv4_address(INADDR_NONE);
    net::set_port(broadcast, net::port_of(stored));
    aim(udp_socket, socket_family, server_addr, broadcast);
    return -1;
}

void CQServer::set_udp_port(unsigned short port) {
    net::Address stored = net::load_address(server_addr);
    net::set_port(stored, port);
    net::store_address(server_addr, stored);
}

void CQServer::set_rcon_password(const char* text) {
    if (text == nullptr)
        text = no_password;
    kestrun::copy_text(password, sizeof password, text,
                       kestrun::bounded_length(text, sizeof password));
}

void CQServer::set_timeout(unsigned int seconds) {
    reply_timeout = seconds;
}

int CQServer::get_type() {
    return server_type;
}

char* CQServer::get_ip_address() {
    net::to_text(net::load_address(server_addr), address_text, sizeof address_text);
    return address_text;
}

unsigned short CQServer::get_udp_port() {
    return net::port_of(net::load_address(server_addr));
}

char* CQServer::get_rcon_password() {
    return password;
}

unsigned int CQServer::get_timeout() {
    return reply_timeout;
}

int CQServer::get_last_error() {
    return last_error;
}
