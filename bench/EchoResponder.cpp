// SPDX-License-Identifier: GPL-3.0-or-later
#include "EchoResponder.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace kestrun::bench {
namespace {

// How long the responder may take to notice that it should stop.
constexpr int kStopCheckMs = 50;

} // namespace

int open_loopback_socket(int timeout_ms, std::uint16_t* port) {
    int handle = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (handle < 0)
        throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    timeval timeout{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
    if (::bind(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::setsockopt(handle, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0) {
        int error = errno;
        ::close(handle);
        throw std::runtime_error(std::string("loopback socket: ") + std::strerror(error));
    }
    if (port != nullptr)
        *port = ntohs(address.sin_port);
    return handle;
}

EchoResponder::EchoResponder(std::string reply)
    : reply_(std::move(reply)), socket_(open_loopback_socket(kStopCheckMs, &port_)),
      thread_([this] { serve(); }) {}

EchoResponder::~EchoResponder() {
    stopping_ = true;
    thread_.join();
    ::close(socket_);
}

void EchoResponder::serve() {
    char request[8192];
    while (!stopping_) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        ssize_t received = ::recvfrom(socket_, request, sizeof request, 0,
                                      reinterpret_cast<sockaddr*>(&from), &length);
        if (received > 0)
            ::sendto(socket_, reply_.data(), reply_.size(), 0,
                     reinterpret_cast<const sockaddr*>(&from), sizeof from);
    }
}

} // namespace kestrun::bench
