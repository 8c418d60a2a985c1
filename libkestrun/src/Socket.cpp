#include "Socket.h"

#include <climits>

#ifdef _WIN32
#include <mstcpip.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace kestrun::net {

#ifdef _WIN32
using AddressLength = int;
#else
using AddressLength = socklen_t;
#endif

void startup() {
#ifdef _WIN32
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
#endif
}

Handle invalid_handle() {
#ifdef _WIN32
    return INVALID_SOCKET;
#else
    return -1;
#endif
}

Handle open_udp() {
    Handle socket = ::socket(AF_INET, SOCK_DGRAM, 0);
#ifdef _WIN32
    // Without this, an ICMP "port unreachable" for one request makes the next receive fail
    // on an unconnected socket.
    if (socket != INVALID_SOCKET) {
        BOOL report = FALSE;
        DWORD returned = 0;
        WSAIoctl(socket, SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &returned, nullptr,
                 nullptr);
    }
#endif
    return socket;
}

void close(Handle socket) {
    if (socket == invalid_handle())
        return;
#ifdef _WIN32
    closesocket(socket);
#else
    ::close(socket);
#endif
}

long send_to(Handle socket, const void* data, std::size_t size, const sockaddr_in& to) {
#ifdef _WIN32
    return ::sendto(socket, static_cast<const char*>(data), static_cast<int>(size), 0,
                    reinterpret_cast<const sockaddr*>(&to), sizeof to);
#else
    return ::sendto(socket, data, size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
#endif
}

long receive_from(Handle socket, void* buffer, std::size_t capacity, sockaddr_in& from) {
    AddressLength length = sizeof from;
#ifdef _WIN32
    return ::recvfrom(socket, static_cast<char*>(buffer), static_cast<int>(capacity), 0,
                      reinterpret_cast<sockaddr*>(&from), &length);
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
    WSAPOLLFD entry{socket, POLLRDNORM, 0};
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

bool parse_dotted(const char* text, in_addr& address) {
    return inet_pton(AF_INET, text, &address) == 1;
}

bool resolve_ipv4(const char* name, in_addr& address) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || found == nullptr)
        return false;
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

char* to_dotted(in_addr address) {
    thread_local char text[INET_ADDRSTRLEN];
    if (inet_ntop(AF_INET, &address, text, sizeof text) == nullptr)
        text[0] = '\0';
    return text;
}

} // namespace kestrun::net
