// SPDX-License-Identifier: GPL-3.0-or-later
#include "Socket.h"

#include "AddressChoice.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <mstcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#ifdef __linux__
#include <linux/errqueue.h>
#endif
#include <unistd.h>
#endif

namespace kestrun::net {

// CQServer::server_addr, 128 bytes aligned to 8, must hold any socket address of the platform.
static_assert(sizeof(Address) <= 128, "the handle's address storage is too small");
static_assert(alignof(Address) <= 8, "the handle's address storage is not aligned enough");
#ifdef _WIN32
static_assert(sizeof(SOCKET) == sizeof(Handle) && static_cast<Handle>(INVALID_SOCKET) == ~Handle{0},
              "a SOCKET must travel in the handle's socket field unchanged");
#endif

namespace {

#ifdef _WIN32
using AddressLength = int;
#else
using AddressLength = socklen_t;
#endif

AddressLength length_of(const Address& address) {
    return address.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
}

} // namespace

void startup() {
#ifdef _WIN32
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
#endif
}

Handle invalid_handle() {
#ifdef _WIN32
    return static_cast<Handle>(INVALID_SOCKET);
#else
    return -1;
#endif
}

namespace {

// A long rcon reply comes as a burst of datagrams (a DarkPlaces cvarlist is some 140 of them), more
// than the platform's default receive buffer may hold; the system caps this at its own maximum.
constexpr int kReceiveBufferBytes = 1 << 20;

} // namespace

Handle open_udp(int family) {
#ifdef _WIN32
    SOCKET socket = ::socket(family, SOCK_DGRAM, 0);
    // Without this, an ICMP "port unreachable" for one request makes the next receive fail
    // on an unconnected socket.
    if (socket != INVALID_SOCKET) {
        BOOL report = FALSE;
        DWORD returned = 0;
        WSAIoctl(socket, SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &returned, nullptr,
                 nullptr);
        setsockopt(socket, SOL_SOCKET, SO_RCVBUF,
                   reinterpret_cast<const char*>(&kReceiveBufferBytes), sizeof kReceiveBufferBytes);
    }
    return static_cast<Handle>(socket);
#else
    int socket = ::socket(family, SOCK_DGRAM, 0);
    if (socket >= 0)
        setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &kReceiveBufferBytes, sizeof kReceiveBufferBytes);
    return socket;
#endif
}

void close(Handle socket) {
    if (socket == invalid_handle())
        return;
#ifdef _WIN32
    closesocket(static_cast<SOCKET>(socket));
#else
    ::close(socket);
#endif
}

long send_to(Handle socket, const void* data, std::size_t size, const Address& to) {
#ifdef _WIN32
    return ::sendto(static_cast<SOCKET>(socket), static_cast<const char*>(data),
                    static_cast<int>(size), 0, reinterpret_cast<const sockaddr*>(&to),
                    length_of(to));
#else
    return ::sendto(socket, data, size, 0, reinterpret_cast<const sockaddr*>(&to), length_of(to));
#endif
}

long receive_from(Handle socket, void* buffer, std::size_t capacity, Address& from) {
    AddressLength length = sizeof from;
#ifdef _WIN32
    return ::recvfrom(static_cast<SOCKET>(socket), static_cast<char*>(buffer),
                      static_cast<int>(capacity), 0, reinterpret_cast<sockaddr*>(&from), &length);
#else
    long received;
    do {
        length = sizeof from;
        received =
            ::recvfrom(socket, buffer, capacity, 0, reinterpret_cast<sockaddr*>(&from), &length);
    } while (received < 0 && errno == EINTR);
    return received;
#endif
}

Wait wait_readable(Handle socket, int milliseconds) {
#ifdef _WIN32
    WSAPOLLFD entry{static_cast<SOCKET>(socket), POLLRDNORM, 0};
    int ready = WSAPoll(&entry, 1, milliseconds);
#else
    pollfd entry{socket, POLLIN, 0};
    int ready = ::poll(&entry, 1, milliseconds);
    if (ready < 0 && errno == EINTR)
        return Wait::TimedOut; // the caller's deadline decides whether to wait again
#endif
    if (ready < 0)
        return Wait::Failed;
    return ready == 0 ? Wait::TimedOut : Wait::Readable;
}

Address load_address(const unsigned char* bytes) {
    Address address;
    std::memcpy(&address, bytes, sizeof address);
    return address;
}

void store_address(unsigned char* bytes, const Address& address) {
    std::memcpy(bytes, &address, sizeof address);
}

Address ipv4_address(std::uint32_t network_order) {
    Address address{};
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    v4.sin_addr.s_addr = network_order;
    std::memcpy(&address, &v4, sizeof v4);
    return address;
}

int family_of(const Address& address) {
    return address.ss_family;
}

std::uint32_t reported_scope(const Address& address) {
    if (address.ss_family != AF_INET6)
        return 0;
    sockaddr_in6 v6;
    std::memcpy(&v6, &address, sizeof v6);
    const in6_addr& bytes = v6.sin6_addr;
    // The same link-local address on two links is two hosts; any other address is one host
    // whatever scope the request named.
    const bool link_bound = IN6_IS_ADDR_LINKLOCAL(&bytes) || IN6_IS_ADDR_MC_LINKLOCAL(&bytes) ||
                            IN6_IS_ADDR_MC_NODELOCAL(&bytes);
    return link_bound ? v6.sin6_scope_id : 0;
}

void append_host_bytes(const Address& address, std::string& out) {
    if (address.ss_family == AF_INET6) {
        sockaddr_in6 v6;
        std::memcpy(&v6, &address, sizeof v6);
        out.append(reinterpret_cast<const char*>(&v6.sin6_addr), sizeof v6.sin6_addr);
        return;
    }
    sockaddr_in v4;
    std::memcpy(&v4, &address, sizeof v4);
    out.append(reinterpret_cast<const char*>(&v4.sin_addr), sizeof v4.sin_addr);
}

bool same_endpoint(const Address& left, const Address& right) {
    if (left.ss_family != right.ss_family)
        return false;
    if (left.ss_family == AF_INET) {
        sockaddr_in a;
        sockaddr_in b;
        std::memcpy(&a, &left, sizeof a);
        std::memcpy(&b, &right, sizeof b);
        return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
    }
    if (left.ss_family == AF_INET6) {
        sockaddr_in6 a;
        sockaddr_in6 b;
        std::memcpy(&a, &left, sizeof a);
        std::memcpy(&b, &right, sizeof b);
        return std::memcmp(&a.sin6_addr, &b.sin6_addr, sizeof a.sin6_addr) == 0 &&
               a.sin6_port == b.sin6_port && reported_scope(left) == reported_scope(right);
    }
    return false;
}

std::uint16_t port_of(const Address& address) {
    if (address.ss_family == AF_INET6) {
        sockaddr_in6 v6;
        std::memcpy(&v6, &address, sizeof v6);
        return ntohs(v6.sin6_port);
    }
    sockaddr_in v4;
    std::memcpy(&v4, &address, sizeof v4);
    return ntohs(v4.sin_port);
}

void set_port(Address& address, std::uint16_t port) {
    if (address.ss_family == AF_INET6) {
        sockaddr_in6 v6;
        std::memcpy(&v6, &address, sizeof v6);
        v6.sin6_port = htons(port);
        std::memcpy(&address, &v6, sizeof v6);
        return;
    }
    sockaddr_in v4;
    std::memcpy(&v4, &address, sizeof v4);
    v4.sin_port = htons(port);
    std::memcpy(&address, &v4, sizeof v4);
}

bool parse_numeric(const char* text, Address& address) {
    const std::uint16_t port = port_of(address);
    in_addr v4{};
    in6_addr v6{};
    if (inet_pton(AF_INET, text, &v4) == 1) {
        address = ipv4_address(v4.s_addr);
    } else if (inet_pton(AF_INET6, text, &v6) == 1) {
        sockaddr_in6 parsed{};
        parsed.sin6_family = AF_INET6;
        parsed.sin6_addr = v6;
        address = Address{};
        std::memcpy(&address, &parsed, sizeof parsed);
    } else {
        return false;
    }
    set_port(address, port);
    return true;
}

int resolve(const char* name, Address& address) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const int failure = getaddrinfo(name, nullptr, &hints, &found);
    if (failure != 0 || found == nullptr)
        return failure == EAI_AGAIN ? EAGAIN : ENXIO;
    const addrinfo* chosen = preferred_address(found, sizeof(Address));
    if (chosen != nullptr) {
        const std::uint16_t port = port_of(address);
        address = Address{};
        std::memcpy(&address, chosen->ai_addr, chosen->ai_addrlen);
        set_port(address, port);
    }
    freeaddrinfo(found);
    return chosen != nullptr ? 0 : ENXIO;
}

bool is_unspecified(const Address& address) {
    if (address.ss_family == AF_INET6) {
        sockaddr_in6 v6;
        std::memcpy(&v6, &address, sizeof v6);
        if (IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr))
            return std::memcmp(v6.sin6_addr.s6_addr + 12, "\0\0\0\0", 4) == 0;
        return IN6_IS_ADDR_UNSPECIFIED(&v6.sin6_addr);
    }
    sockaddr_in v4;
    std::memcpy(&v4, &address, sizeof v4);
    return v4.sin_addr.s_addr == htonl(INADDR_ANY);
}

int server_address(const char* text, Address& address) {
    if (text == nullptr || text[0] == '\0')
        return EINVAL;
    Address found = address;
    if (!parse_numeric(text, found)) {
        if (const int error = resolve(text, found); error != 0)
            return error;
    }
    // The reply to a request sent there comes from one of this host's own addresses, never from
    // the one asked.
    if (is_unspecified(found))
        return EDESTADDRREQ;
    address = found;
    return 0;
}

long receive_queued(Handle socket, void* buffer, std::size_t capacity, Address& from) {
#ifdef _WIN32
    if (wait_readable(socket, 0) != Wait::Readable)
        return -1;
    return receive_from(socket, buffer, capacity, from);
#else
    long received;
    do {
        AddressLength length = sizeof from;
        received = ::recvfrom(socket, buffer, capacity, MSG_DONTWAIT,
                              reinterpret_cast<sockaddr*>(&from), &length);
    } while (received < 0 && errno == EINTR);
    return received;
#endif
}

void report_refusals(Handle socket) {
#ifdef __linux__
    const int on = 1;
    setsockopt(socket, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
    setsockopt(socket, IPPROTO_IPV6, IPV6_RECVERR, &on, sizeof on);
#else
    (void)socket;
#endif
}

bool next_refusal(Handle socket, Address& to) {
#ifdef __linux__
    for (int i = 0; i < 64; ++i) {
        char control[512];
        char byte;
        iovec data{&byte, sizeof byte};
        msghdr message{};
        message.msg_name = &to;
        message.msg_namelen = sizeof to;
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        if (::recvmsg(socket, &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0)
            return false;
        for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
             header = CMSG_NXTHDR(&message, header)) {
            const bool extended =
                (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_RECVERR) ||
                (header->cmsg_level == IPPROTO_IPV6 && header->cmsg_type == IPV6_RECVERR);
            if (!extended)
                continue;
            sock_extended_err error;
            std::memcpy(&error, CMSG_DATA(header), sizeof error);
            if (error.ee_errno == ECONNREFUSED)
                return true;
        }
    }
    return false;
#else
    (void)socket;
    (void)to;
    return false;
#endif
}

int last_error() {
#ifdef _WIN32
    return WSAGetLastError();
#else
    return errno;
#endif
}

int wait_readable_any(const Handle* sockets, int count, int milliseconds) {
    constexpr int kMost = 2;
#ifdef _WIN32
    WSAPOLLFD entries[kMost];
    for (int i = 0; i < count && i < kMost; ++i)
        entries[i] = {static_cast<SOCKET>(sockets[i]), POLLRDNORM, 0};
    int ready = WSAPoll(entries, static_cast<ULONG>(count < kMost ? count : kMost), milliseconds);
#else
    pollfd entries[kMost];
    for (int i = 0; i < count && i < kMost; ++i)
        entries[i] = {sockets[i], POLLIN, 0};
    int ready = ::poll(entries, static_cast<nfds_t>(count < kMost ? count : kMost), milliseconds);
#endif
    if (ready <= 0)
        return 0;
    int mask = 0;
    for (int i = 0; i < count && i < kMost; ++i) {
        if (entries[i].revents != 0)
            mask |= 1 << i;
    }
    return mask;
}

void to_text(const Address& address, char* text, std::size_t capacity) {
    text[0] = '\0';
    if (address.ss_family == AF_INET6) {
        sockaddr_in6 v6;
        std::memcpy(&v6, &address, sizeof v6);
        char numeric[INET6_ADDRSTRLEN];
        if (inet_ntop(AF_INET6, &v6.sin6_addr, numeric, sizeof numeric) == nullptr)
            return;
        if (v6.sin6_scope_id != 0)
            std::snprintf(text, capacity, "%s%%%u", numeric,
                          static_cast<unsigned>(v6.sin6_scope_id));
        else
            std::snprintf(text, capacity, "%s", numeric);
        return;
    }
    sockaddr_in v4;
    std::memcpy(&v4, &address, sizeof v4);
    // inet_ntop's form for IPv4 ("%u.%u.%u.%u"), without the formatted printing it costs: every
    // server added to a sweep is written so.
    constexpr std::size_t kLongest = sizeof "255.255.255.255";
    if (capacity < kLongest) {
        if (inet_ntop(AF_INET, &v4.sin_addr, text, static_cast<AddressLength>(capacity)) == nullptr)
            text[0] = '\0';
        return;
    }
    unsigned char bytes[4];
    std::memcpy(bytes, &v4.sin_addr, sizeof bytes);
    char* at = text;
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
        if (i > 0)
            *at++ = '.';
        const unsigned value = bytes[i];
        if (value >= 100)
            *at++ = static_cast<char>('0' + value / 100);
        if (value >= 10)
            *at++ = static_cast<char>('0' + value / 10 % 10);
        *at++ = static_cast<char>('0' + value % 10);
    }
    *at = '\0';
}

} // namespace kestrun::net
