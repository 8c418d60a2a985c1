// The network exchange: one request datagram out, the reply datagrams gathered into the handle.
#include "kestrun/CQServer.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>

#include "ReplyAssembly.h"
#include "Socket.h"
#include "StatusReply.h"
#include "TextCopy.h"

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

enum class Kind { Status, Rcon };

struct Gathered {
    bool sent = false;
    std::size_t length = 0;
    bool cut = false;
};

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

// Sends `request` and gathers the reply into `text` (kReplyCapacity + 1 bytes).
//
// The whole exchange is bounded by the reply timeout counted from the request: however many
// datagrams keep coming, nothing is read after it, nor once the reply had to be cut. Only
// datagrams from the server's own address and port count; a status exchange also takes only a
// datagram that begins like a status reply, so that the late tail of an rcon reply cannot pass
// for one. Anything else is dropped and the wait goes on with the time it had left.
Gathered exchange(net::Handle socket, const net::Address& server, int type, std::uint32_t timeout,
                  Kind kind, const char* request, std::size_t size, char* area, char* text) {
    Gathered result;
    discard_queued(socket, area);
    if (net::send_to(socket, request, size, server) != static_cast<long>(size))
        return result;
    result.sent = true;

    kestrun::ReplyAssembly reply(text, type, kReplyCapacity);
    const Clock::time_point end = Clock::now() + std::chrono::seconds(timeout);
    Clock::time_point deadline = end;
    while (!reply.cut() && wait_until(socket, deadline) == net::Wait::Readable) {
        net::Address from{};
        long received = net::receive_from(socket, area, kDatagramCapacity, from);
        if (received < 0)
            break;
        if (!net::same_endpoint(from, server))
            continue;
        const auto bytes = static_cast<std::size_t>(received);
        if (kind == Kind::Status && !kestrun::is_status_reply(area, bytes, type))
            continue;
        if (received == 0)
            break;
        reply.append(area, bytes);
        const Clock::time_point now = Clock::now();
        if (now >= end)
            break;
        deadline = kind == Kind::Rcon ? std::min(now + kRconContinuationWait, end) : now;
    }
    result.length = reply.length();
    result.cut = reply.cut();
    return result;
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
    const Kind kind = std::strncmp(io_buffer, kRconRequestHead, sizeof kRconRequestHead - 1) == 0
                          ? Kind::Rcon
                          : Kind::Status;
    reply_taken = false;
    reply_dialect = 0;
    const Gathered gathered =
        exchange(udp_socket, net::load_address(server_addr), server_type, reply_timeout, kind,
                 io_buffer, std::strlen(io_buffer) + 1, datagram_area, reply_text);
    if (!gathered.sent)
        return nullptr; // io_buffer still holds the request
    // What status() and rcon() return keeps its 8191 characters; the whole reply stays in
    // reply_text for get_reply and the status view.
    kestrun::copy_text(io_buffer, sizeof io_buffer, reply_text, gathered.length);
    reply_length = static_cast<std::uint32_t>(gathered.length);
    reply_cut = gathered.cut;
    // A datagram with no text (one that begins with a zero byte, say) adds nothing, and takes
    // nothing away from what came before it.
    reply_taken = gathered.length > 0;
    if (!reply_taken)
        return nullptr;
    if (kind == Kind::Status)
        reply_dialect = kestrun::status_dialect(reply_text, server_type);
    return io_buffer;
}
