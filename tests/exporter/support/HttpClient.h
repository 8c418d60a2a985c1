// SPDX-License-Identifier: GPL-3.0-or-later
// The least HTTP a test needs to ask a server on 127.0.0.1: one HTTP/1.0 request per connection
// (so that the answer is never chunked and ends where the connection does), every wait bounded.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace kestrun::exporter::test {

struct HttpAnswer {
    int status = 0;      // 0: no answer (refused, timed out, not HTTP)
    std::string headers; // the header lines as sent, after the status line
    std::string body;
};

// `method` `target` to 127.0.0.1:port, with `body` when not empty; the whole exchange within
// `limit`.
HttpAnswer httpRequest(std::uint16_t port, const std::string& method, const std::string& target,
                       const std::string& body = {},
                       std::chrono::milliseconds limit = std::chrono::seconds(5));

inline HttpAnswer httpGet(std::uint16_t port, const std::string& target) {
    return httpRequest(port, "GET", target);
}

// A TCP port on 127.0.0.1 that was free a moment ago, for a program that takes its port on the
// command line.
std::uint16_t freeTcpPort();

// `text` as a URL's query component.
std::string urlEncoded(const std::string& text);

} // namespace kestrun::exporter::test
