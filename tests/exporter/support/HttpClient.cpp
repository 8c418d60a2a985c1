// SPDX-License-Identifier: GPL-3.0-or-later
#include "HttpClient.h"

#include <cerrno>
#include <cstdio>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kestrun::exporter::test {
namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

class Socket {
public:
    explicit Socket(int type) : fd_(socket(AF_INET, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {}
    ~Socket() {
        if (fd_ >= 0)
            close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

int msLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

bool waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd entry{fd, events, 0};
        int ready = poll(&entry, 1, msLeft(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0;
    }
}

} // namespace

HttpAnswer httpRequest(std::uint16_t port, const std::string& method, const std::string& target,
                       const std::string& body, std::chrono::milliseconds limit) {
    HttpAnswer answer;
    const Clock::time_point deadline = Clock::now() + limit;
    Socket socket(SOCK_STREAM);
    if (socket.fd() < 0)
        return answer;
    const sockaddr_in address = loopback(port);
    if (connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS || !waitFor(socket.fd(), POLLOUT, deadline))
            return answer;
        int error = 0;
        socklen_t length = sizeof error;
        getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0)
            return answer;
    }

    std::string request =
        method + " " + target + " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n";
    if (!body.empty() || method == "POST")
        request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    request += "\r\n" + body;
    std::size_t sent = 0;
    while (sent < request.size()) {
        ssize_t n = send(socket.fd(), request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n > 0)
            sent += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return answer;
        else if (!waitFor(socket.fd(), POLLOUT, deadline))
            return answer;
    }

    std::string reply;
    char buffer[65536];
    for (;;) {
        ssize_t n = recv(socket.fd(), buffer, sizeof buffer, 0);
        if (n > 0)
            reply.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0)
            break;
        else if (errno != EAGAIN && errno != EINTR)
            break;
        else if (!waitFor(socket.fd(), POLLIN, deadline))
            return answer; // not whole within the limit
    }

    const std::size_t headEnd = reply.find("\r\n\r\n");
    const std::size_t lineEnd = reply.find("\r\n");
    int status = 0;
    if (headEnd == std::string::npos || std::sscanf(reply.c_str(), "HTTP/1.%*d %3d", &status) != 1)
        return answer;
    answer.status = status;
    answer.headers = reply.substr(lineEnd + 2, headEnd + 2 - (lineEnd + 2));
    answer.body = reply.substr(headEnd + 4);
    return answer;
}

std::uint16_t freeTcpPort() {
    Socket socket(SOCK_STREAM);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (socket.fd() < 0 ||
        bind(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(socket.fd(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

std::string urlEncoded(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

} // namespace kestrun::exporter::test
