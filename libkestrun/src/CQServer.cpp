// The handle: construction, copying and the setters and getters.
#include "kestrun/CQServer.h"

#include <cstring>

#include "InfoString.h"
#include "PlayerLines.h"
#include "Socket.h"
#include "StatusHeads.h"
#include "TextCopy.h"

const char CQServer::default_address[] = "127.0.0.1";
const char CQServer::no_password[] = "";

namespace {
constexpr std::uint32_t kDefaultReplyTimeout = 2;
}

CQServer::CQServer() : CQServer(3, default_address, 27960, no_password) {}

CQServer::CQServer(int type, const char* address, unsigned short port, const char* password_)
    : udp_socket(kestrun::net::invalid_handle()), server_type(0), server_addr{}, password{},
      reply_timeout(0), io_buffer{}, keys{}, players{} {
    kestrun::net::startup();
    udp_socket = kestrun::net::open_udp(AF_INET);
    if (udp_socket == kestrun::net::invalid_handle())
        return; // unusable: type 0 and zero address, so every query fails without sending
    reply_timeout = kDefaultReplyTimeout;
    kestrun::net::store_address(server_addr, kestrun::net::ipv4_address(0));
    set_type(type);
    set_address(address);
    set_udp_port(port);
    set_rcon_password(password_);
}

CQServer::~CQServer() {
    kestrun::net::close(udp_socket);
}

CQServer& CQServer::operator=(const CQServer& other) {
    if (this == &other)
        return *this;
    server_type = other.server_type;
    std::memcpy(server_addr, other.server_addr, sizeof server_addr);
    std::memcpy(password, other.password, sizeof password);
    reply_timeout = other.reply_timeout;
    std::memcpy(io_buffer, other.io_buffer, sizeof io_buffer);
    std::memcpy(keys, other.keys, sizeof keys);
    std::memcpy(players, other.players, sizeof players);
    return *this;
}

int CQServer::set_type(int type) {
    if (type < 0 || type > 3)
        return -1;
    server_type = type;
    return 0;
}

int CQServer::set_address(const char* address) {
    namespace net = kestrun::net;
    net::Address stored = net::load_address(server_addr);
    if (address != nullptr && net::parse_numeric(address, stored)) {
        net::store_address(server_addr, stored);
        return 0;
    }
    // Left behind on failure: the limited-broadcast address, to which the socket (without
    // broadcast permission) cannot send, so every query fails until a good address is set.
    net::Address broadcast = net::ipv4_address(INADDR_NONE);
    net::set_port(broadcast, net::port_of(stored));
    net::store_address(server_addr, broadcast);
    if (address == nullptr || !net::resolve(address, stored))
        return -1;
    net::store_address(server_addr, stored);
    return 0;
}

void CQServer::set_udp_port(unsigned short port) {
    kestrun::net::Address stored = kestrun::net::load_address(server_addr);
    kestrun::net::set_port(stored, port);
    kestrun::net::store_address(server_addr, stored);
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
    thread_local char text[64];
    kestrun::net::to_text(kestrun::net::load_address(server_addr), text, sizeof text);
    return text;
}

unsigned short CQServer::get_udp_port() {
    return kestrun::net::port_of(kestrun::net::load_address(server_addr));
}

char* CQServer::get_rcon_password() {
    return password;
}

unsigned int CQServer::get_timeout() {
    return reply_timeout;
}

int CQServer::get_keys() {
    const char* reply = status();
    if (reply == nullptr)
        return -1;
    kestrun::parse_info_string(reply, keys);
    return 0;
}

int CQServer::get_players() {
    char* reply = status();
    if (reply == nullptr)
        return -1;
    kestrun::parse_player_lines(reply, server_type, players);
    return 0;
}

char* CQServer::get_status() {
    char* reply = status();
    if (reply == nullptr)
        return nullptr;
    kestrun::parse_info_string(reply, keys);
    kestrun::parse_player_lines(reply, kestrun::status_dialect(reply, server_type), players);
    return reply;
}

char* CQServer::get_key(const char* name) {
    return name == nullptr ? nullptr : kestrun::find_key(keys, name);
}
