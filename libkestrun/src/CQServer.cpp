// The handle: construction, copying and the setters and getters.
#include "kestrun/CQServer.h"

#include <cstring>

#include "InfoString.h"
#include "PlayerLines.h"
#include "Socket.h"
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
    udp_socket = kestrun::net::open_udp();
    if (udp_socket == kestrun::net::invalid_handle())
        return; // unusable: type 0 and zero address, so every query fails without sending
    reply_timeout = kDefaultReplyTimeout;
    server_addr.sin_family = AF_INET;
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
    server_addr = other.server_addr;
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
    in_addr parsed{};
    if (address != nullptr && kestrun::net::parse_dotted(address, parsed)) {
        server_addr.sin_addr = parsed;
        return 0;
    }
    // Left behind on failure: the limited-broadcast address, to which the socket (without
    // broadcast permission) cannot send, so every query fails until a good address is set.
    server_addr.sin_addr.s_addr = INADDR_NONE;
    if (address == nullptr || !kestrun::net::resolve_ipv4(address, parsed))
        return -1;
    server_addr.sin_addr = parsed;
    return 0;
}

void CQServer::set_udp_port(unsigned short port) {
    server_addr.sin_port = htons(port);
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
    return kestrun::net::to_dotted(server_addr.sin_addr);
}

unsigned short CQServer::get_udp_port() {
    return ntohs(server_addr.sin_port);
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

char* CQServer::get_key(const char* name) {
    return name == nullptr ? nullptr : kestrun::find_key(keys, name);
}
