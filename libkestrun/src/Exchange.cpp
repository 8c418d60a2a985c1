// The network exchange: one request datagram out, the reply datagrams gathered into io_buffer.
#include "kestrun/CQServer.h"

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>

#include "ReplyAssembly.h"
#include "Socket.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace net = kestrun::net;

constexpr char kStatusRequest[] = "\xff\xff\xff\xffstatus";
constexpr char kGetStatusRequest[] = "\xff\xff\xff\xffgetstatus";
constexpr char kRconRequestHead[] = "\xff\xff\xff\xffrcon ";

// Servers print long console output as a train of datagrams that may arrive spaced out over a
// slow link; status replies are always one datagram and so take only what is already queued.
constexpr std::chrono::milliseconds kRconContinuationWait{100};

// Bounds the clean-up before a request, so that a flood of datagrams cannot hold it forever.
constexpr int kMaxDiscardedDatagrams = 1024;

constexpr std::size_t kDatagramCapacity = 8192;

// Waits until a datagram is queued or the deadline passes; a deadline in the past only looks.
net::Wait wait_until(net::Handle socket, Clock::time_point deadline) {
    for (;;) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        int milliseconds = left <= 0 ? 0 : (left > INT_MAX ? INT_MAX : static_cast<int>(left));
        net::Wait result = net::wait_readable(socket, milliseconds);
        if (result != net::Wait::TimedOut || Clock::now() >= deadline)
            return result;
    }
}

// A datagram that arrived after its exchange ended must not become the head of the next reply.
void discard_queued(net::Handle socket, char* area) {
    net::Address from{};
    for (int i = 0; i < kMaxDiscardedDatagrams; ++i) {
        if (net::wait_readable(socket, 0) != net::Wait::Readable ||
            net::receive_from(socket, area, kDatagramCapacity, from) < 0)
            return;
    }
}

} // namespace

char* CQServer::status() {
    const char* request;
    switch (server_type) {
    case 1:
    case 2:
        request = kStatusRequest;
        break;
    case 3:
        request = kGetStatusRequest;
        break;
    default:
        return nullptr;
    }
    std::strcpy(io_buffer, request);
    return send_recv();
}

char* CQServer::rcon(const char* command) {
    if (command == nullptr)
        command = no_password;
    // The request is cut to the buffer; a cut command still goes out, as the server would cut it.
    std::snprintf(io_buffer, sizeof io_buffer, "%s%s %s", kRconRequestHead, password, command);
    return send_recv();
}

char* CQServer::send_recv() {
    char area[kDatagramCapacity + 1];
    discard_queued(udp_socket, area);

    const bool is_rcon =
        std::strncmp(io_buffer, kRconRequestHead, sizeof kRconRequestHead - 1) == 0;
    const std::size_t request_size = std::strlen(io_buffer) + 1;
    const net::Address server = net::load_address(server_addr);
    if (net::send_to(udp_socket, io_buffer, request_size, server) !=
        static_cast<long>(request_size))
        return nullptr;

    kestrun::ReplyAssembly reply(io_buffer, server_type);
    unsigned char last_first_byte = 0;
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(reply_timeout);
    while (wait_until(udp_socket, deadline) == net::Wait::Readable) {
        net::Address from{};
        long received = net::receive_from(udp_socket, area, kDatagramCapacity, from);
        if (received < 0)
            break;
        // Anything not from the server is dropped, and the wait goes on with the time it had
        // left, so foreign datagrams can neither add to a reply nor stretch the exchange.
        if (!net::same_endpoint(from, server))
            continue;
        if (received == 0)
            break;
        area[received] = '\0';
        reply.append(area, static_cast<std::size_t>(received));
        last_first_byte = static_cast<unsigned char>(area[0]);
        deadline = Clock::now() + (is_rcon ? kRconContinuationWait : Clock::duration::zero());
    }
    return last_first_byte != 0 ? io_buffer : nullptr;
}
