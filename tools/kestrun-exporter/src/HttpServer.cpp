// SPDX-License-Identifier: GPL-3.0-or-later
#include "HttpServer.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "RequestDeadlines.h"

namespace kestrun::exporter {
namespace {

struct ListenAddress {
    sockaddr_storage storage{};
    unsigned flags = 0; // MHD_USE_IPv6 or MHD_USE_DUAL_STACK when not IPv4
};

std::uint16_t parsePort(std::string_view text, const std::string& address) {
    unsigned value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value > 65535)
        throw std::runtime_error("cannot listen on " + address + ": no port");
    return static_cast<std::uint16_t>(value);
}

// Numeric only: a name would make listening wait on the resolver, and which address it stood for
// would be the resolver's choice.
ListenAddress parseListenAddress(const std::string& address) {
    ListenAddress result;
    const auto colon = address.rfind(':');
    if (colon == std::string::npos)
        throw std::runtime_error("cannot listen on " + address + ": no port");
    const std::uint16_t port = parsePort(std::string_view(address).substr(colon + 1), address);
    const std::string host = address.substr(0, colon);
    if (host.empty()) {
        auto& any = reinterpret_cast<sockaddr_in6&>(result.storage);
        any.sin6_family = AF_INET6;
        any.sin6_addr = in6addr_any;
        any.sin6_port = htons(port);
        result.flags = MHD_USE_DUAL_STACK;
        return result;
    }
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        auto& six = reinterpret_cast<sockaddr_in6&>(result.storage);
        six.sin6_family = AF_INET6;
        six.sin6_port = htons(port);
        if (inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), &six.sin6_addr) == 1) {
            result.flags = MHD_USE_IPv6;
            return result;
        }
    } else {
        auto& four = reinterpret_cast<sockaddr_in&>(result.storage);
        four.sin_family = AF_INET;
        four.sin_port = htons(port);
        if (inet_pton(AF_INET, host.c_str(), &four.sin_addr) == 1)
            return result;
    }
    throw std::runtime_error("cannot listen on " + address + ": not a numeric address");
}

// What one request has sent so far; its first call to the handler comes with the raw request
// target, before libmicrohttpd decodes it, so that its size can be counted as sent.
struct RequestState {
    std::size_t headerBytes = 0;
    std::size_t bodyBytes = 0;
    bool headersSeen = false;
};

} // namespace

struct HttpServer::Impl {
    HttpLimits limits;
    Handler handler;
    RequestDeadlines deadlines;
    MHD_Daemon* daemon = nullptr;
    std::uint16_t port = 0;

    Impl(HttpLimits l, Handler h) : limits(l), handler(std::move(h)), deadlines(l.idleTimeout) {}

    static void* begin(void* cls, const char* uri, MHD_Connection* connection);
    static void complete(void* cls, MHD_Connection* connection, void** state,
                         MHD_RequestTerminationCode code);
    static void notify(void* cls, MHD_Connection* connection, void** socketContext,
                       MHD_ConnectionNotificationCode code);
    static MHD_Result answer(void* cls, MHD_Connection* connection, const char* url,
                             const char* method, const char* version, const char* uploadData,
                             std::size_t* uploadDataSize, void** state);
};

namespace {

MHD_Result queue(MHD_Connection* connection, const HttpResponse& response) {
    MHD_Response* out = MHD_create_response_from_buffer(
        response.body.size(), const_cast<char*>(response.body.data()), MHD_RESPMEM_MUST_COPY);
    if (out == nullptr)
        return MHD_NO;
    // A header libmicrohttpd refuses (a line break in it) is left out rather than sent broken.
    MHD_add_response_header(out, MHD_HTTP_HEADER_CONTENT_TYPE, response.contentType.c_str());
    for (const auto& [name, value] : response.headers)
        MHD_add_response_header(out, name.c_str(), value.c_str());
    // A 1xx is no final answer, and libmicrohttpd would wait for a protocol switch.
    const bool valid = response.status >= 200 && response.status <= 599;
    const MHD_Result queued =
        MHD_queue_response(connection, valid ? static_cast<unsigned>(response.status) : 500u, out);
    MHD_destroy_response(out);
    return queued;
}

HttpResponse plain(int status, std::string body) {
    HttpResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

MHD_Result addHeaderBytes(void* cls, MHD_ValueKind, const char* key, const char* value) {
    // "Name: value\r\n"
    *static_cast<std::size_t*>(cls) +=
        std::strlen(key) + 2 + (value != nullptr ? std::strlen(value) : 0) + 2;
    return MHD_YES;
}

MHD_Result addQueryArgument(void* cls, MHD_ValueKind, const char* key, const char* value) {
    static_cast<HttpRequest*>(cls)->query.emplace_back(key, value != nullptr ? value : "");
    return MHD_YES;
}

std::size_t contentLength(MHD_Connection* connection) {
    const char* text =
        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    if (text == nullptr)
        return 0;
    std::size_t value = 0;
    const auto parsed = std::from_chars(text, text + std::strlen(text), value);
    return parsed.ec == std::errc::result_out_of_range ? SIZE_MAX : value;
}

} // namespace

void* HttpServer::Impl::begin(void*, const char* uri, MHD_Connection*) {
    // Nothing may throw through libmicrohttpd: without memory the request is dropped.
    auto* state = new (std::nothrow) RequestState;
    if (state != nullptr)
        state->headerBytes = std::strlen(uri);
    return state;
}

void HttpServer::Impl::complete(void* cls, MHD_Connection* connection, void** state,
                                MHD_RequestTerminationCode) {
    delete static_cast<RequestState*>(*state);
    *state = nullptr;
    // The connection may carry another request: it has the idle time again to send it whole.
    const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    if (info != nullptr && info->socket_context != nullptr)
        static_cast<Impl*>(cls)->deadlines.waitForRequest(info->socket_context);
}

void HttpServer::Impl::notify(void* cls, MHD_Connection* connection, void** socketContext,
                              MHD_ConnectionNotificationCode code) {
    auto& deadlines = static_cast<Impl*>(cls)->deadlines;
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        if (info != nullptr)
            *socketContext = deadlines.add(info->connect_fd);
    } else if (*socketContext != nullptr) {
        deadlines.remove(*socketContext);
        *socketContext = nullptr;
    }
}

MHD_Result HttpServer::Impl::answer(void* cls, MHD_Connection* connection, const char* url,
                                    const char* method, const char* version, const char*,
                                    std::size_t* uploadDataSize, void** statePointer) {
    auto& impl = *static_cast<Impl*>(cls);
    auto* state = static_cast<RequestState*>(*statePointer);
    if (state == nullptr)
        return MHD_NO;
    const std::size_t limit = impl.limits.maxRequestBytes;
    if (!state->headersSeen) {
        state->headersSeen = true;
        const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        if (info != nullptr && info->socket_context != nullptr)
            impl.deadlines.requestArrived(info->socket_context);
        // "METHOD target VERSION\r\n", the header lines, the empty line.
        state->headerBytes += std::strlen(method) + 1 + 1 + std::strlen(version) + 2 + 2;
        MHD_get_connection_values(connection, MHD_HEADER_KIND, addHeaderBytes, &state->headerBytes);
        if (state->headerBytes > limit)
            return queue(connection, plain(431, "Request header fields too large\n"));
        // The handlers read no bodies; one announced too large is refused before it is read.
        if (contentLength(connection) > limit)
            return queue(connection, plain(413, "Content too large\n"));
        return MHD_YES;
    }
    if (*uploadDataSize != 0) {
        state->bodyBytes += *uploadDataSize;
        *uploadDataSize = 0;
        // A chunked body announces no length: past the bound the connection is dropped.
        return state->bodyBytes > limit ? MHD_NO : MHD_YES;
    }

    HttpResponse response;
    try {
        HttpRequest request;
        request.method = method;
        request.path = url;
        MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, addQueryArgument, &request);
        response = impl.handler(request);
    } catch (...) {
        response = plain(500, "Internal server error\n");
    }
    return queue(connection, response);
}

HttpServer::HttpServer(const std::string& address, HttpLimits limits, Handler handler)
    : impl_(std::make_unique<Impl>(limits, std::move(handler))) {
    const ListenAddress listen = parseListenAddress(address);
    const unsigned threads = limits.threads == 0 ? 1 : limits.threads;
    // libmicrohttpd shares the connection limit out among its threads: each needs one at least.
    const unsigned connections = limits.maxConnections < threads ? threads : limits.maxConnections;
    // The request line and headers are read into the connection's memory pool, which also holds
    // each header's parsed form (some 50 bytes) and the response's header lines. Twelve times the
    // bound lets every request within it through, down to header lines of six bytes, to be
    // counted and answered 431 past it; the pool's pages are touched only as it fills.
    const std::size_t memory = 12 * limits.maxRequestBytes + 8 * 1024;
    impl_->daemon = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | listen.flags, 0, nullptr, nullptr,
        &Impl::answer, impl_.get(), MHD_OPTION_SOCK_ADDR, &listen.storage,
        MHD_OPTION_THREAD_POOL_SIZE, threads, MHD_OPTION_CONNECTION_LIMIT, connections,
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, limits.maxConnectionsPerAddress,
        MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(limits.idleTimeout.count()),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, memory, MHD_OPTION_URI_LOG_CALLBACK, &Impl::begin,
        impl_.get(), MHD_OPTION_NOTIFY_COMPLETED, &Impl::complete, impl_.get(),
        MHD_OPTION_NOTIFY_CONNECTION, &Impl::notify, impl_.get(), MHD_OPTION_END);
    if (impl_->daemon == nullptr)
        throw std::runtime_error("cannot listen on " + address);
    const auto* info = MHD_get_daemon_info(impl_->daemon, MHD_DAEMON_INFO_BIND_PORT);
    impl_->port = info != nullptr ? info->port : 0;
}

HttpServer::~HttpServer() {
    if (impl_->daemon != nullptr)
        MHD_stop_daemon(impl_->daemon);
}

std::uint16_t HttpServer::port() const {
    return impl_->port;
}

} // namespace kestrun::exporter
