// SPDX-License-Identifier: GPL-3.0-or-later
// The exporter's HTTP side: a small server over libmicrohttpd that answers each request from a
// handler, on threads of its own, with every bound set (connections, time-outs, request size),
// so that a slow or hostile client cannot stop it from serving.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kestrun::exporter {

struct HttpRequest {
    std::string method; // "GET", "HEAD" (whose answer goes without its body), "POST", ...
    std::string path;   // without the query: "/metrics"
    std::vector<std::pair<std::string, std::string>> query; // decoded, in order
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers; // e.g. {"Allow", "GET"}
};

struct HttpLimits {
    unsigned maxConnections = 64;           // more wait in the kernel's backlog
    unsigned maxConnectionsPerAddress = 16; // more are closed at once, unanswered
    // A connection silent this long is closed, and so is one whose request line and headers
    // have not all come in this long (a client sending a byte now and then). 0: no time-out.
    std::chrono::seconds idleTimeout{10};
    // Request line and headers together, counted as sent less optional spaces; more gets 431,
    // and a request target far past it libmicrohttpd's own 414. Header lines shorter than six
    // bytes on average ("a: b") can fill the connection's memory first: 431 or a close. A POST body
    // is read and dropped up to as many bytes: a larger Content-Length gets 413, a larger chunked
    // body a closed connection. A request line without a target is closed unanswered (libmicrohttpd
    // 0.9.75).
    std::size_t maxRequestBytes = 16 * 1024;
    unsigned threads = 2; // handlers run on these
};

class HttpServer {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    // Listens on `address` ("127.0.0.1:9771", "[::1]:9771", ":9771" for every address) and serves
    // until destroyed. Throws std::runtime_error naming the address when it cannot listen.
    HttpServer(const std::string& address, HttpLimits limits, Handler handler);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // The port listened on (the one chosen when the address asked for port 0).
    std::uint16_t port() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace kestrun::exporter
