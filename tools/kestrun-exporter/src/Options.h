// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of kestrun-exporter, parsed without touching the network or the files.
#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kestrun::exporter {

// Loopback unless told otherwise: the exporter answers whoever reaches it. 29960 lies outside
// the range 9100-9999 of Prometheus's list of exporters, which is full, and is none of the ports
// that list gives outside it.
inline constexpr std::string_view kDefaultListenAddress = "127.0.0.1:29960";

struct Options {
    bool help = false;
    bool version = false;
    std::string serversFile;                          // --servers FILE
    std::chrono::seconds interval{10};                // --interval SECONDS
    std::string listenAddress{kDefaultListenAddress}; // --web.listen-address
    std::string telemetryPath = "/metrics";           // --web.telemetry-path
    std::chrono::milliseconds timeout{2000}; // --timeout SECONDS: each status request's wait

    friend bool operator==(const Options&, const Options&) = default;
};

// Either parsed options or the reason the command line is bad usage (one line, no prefix).
struct ParseResult {
    std::optional<Options> options;
    std::string error;
};

// Each option as "--name VALUE" or "--name=VALUE", as Prometheus's own exporters take them.
ParseResult parseOptions(std::span<const std::string> arguments);

std::string_view helpText();

} // namespace kestrun::exporter
