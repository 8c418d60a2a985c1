// SPDX-License-Identifier: GPL-3.0-or-later
#include "Options.h"

#include <charconv>
#include <cmath>

namespace kestrun::exporter {
namespace {

constexpr std::string_view kHelp =
    "Usage: kestrun-exporter --servers FILE [OPTION]...\n"
    "Ask Quake-family game servers for their status in the background and serve the last\n"
    "results to Prometheus.\n"
    "\n"
    "  --servers FILE               the servers, one a line: address:port:type, optionally\n"
    "                               followed by name=\"...\" and group=\"...\"\n"
    "  --interval SECONDS           each server asked again this long after its result\n"
    "                               (default 10, at least 2)\n"
    "  --timeout SECONDS            how long each request waits for its answer (default 2)\n"
    "  --web.listen-address ADDRESS where to serve, HOST:PORT or :PORT for every address\n"
    "                               (default 127.0.0.1:29960)\n"
    "  --web.telemetry-path PATH    the path of the metrics (default /metrics)\n"
    "  --help                       print this help and exit\n"
    "  --version                    print the version and exit\n"
    "\n"
    "SIGHUP or POST /-/reload reads the servers file again.\n";

std::optional<double> number(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

std::string_view helpText() {
    return kHelp;
}

ParseResult parseOptions(std::span<const std::string> arguments) {
    Options options;
    bool serversGiven = false;
    auto failure = [](std::string error) { return ParseResult{std::nullopt, std::move(error)}; };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view word = arguments[i];
        if (word == "--help" || word == "-h") {
            options.help = true;
            return {options, {}};
        }
        if (word == "--version") {
            options.version = true;
            return {options, {}};
        }
        if (!word.starts_with("--"))
            return failure("unexpected argument \"" + std::string(word) + "\"");
        std::string_view name = word;
        std::string value;
        if (const std::size_t equals = word.find('='); equals != std::string_view::npos) {
            name = word.substr(0, equals);
            value = word.substr(equals + 1);
        } else {
            const bool known = name == "--servers" || name == "--interval" || name == "--timeout" ||
                               name == "--web.listen-address" || name == "--web.telemetry-path";
            if (!known)
                return failure("unknown option " + std::string(name));
            if (i + 1 == arguments.size())
                return failure("option " + std::string(name) + " needs a value");
            value = arguments[++i];
        }
        if (name == "--servers") {
            if (value.empty())
                return failure("option --servers needs a file");
            options.serversFile = value;
            serversGiven = true;
        } else if (name == "--interval") {
            const std::optional<double> seconds = number(value);
            if (!seconds || *seconds < 2 || *seconds > 86400 || *seconds != std::floor(*seconds))
                return failure("option --interval takes whole seconds from 2 to 86400");
            options.interval = std::chrono::seconds(static_cast<long long>(*seconds));
        } else if (name == "--timeout") {
            const std::optional<double> seconds = number(value);
            if (!seconds || *seconds < 0.1 || *seconds > 60)
                return failure("option --timeout takes seconds from 0.1 to 60 (such as 2 or 0.5)");
            options.timeout = std::chrono::milliseconds(std::lround(*seconds * 1000));
        } else if (name == "--web.listen-address") {
            if (value.find(':') == std::string::npos)
                return failure("option --web.listen-address takes HOST:PORT or :PORT");
            options.listenAddress = value;
        } else if (name == "--web.telemetry-path") {
            if (!value.starts_with('/') || value == "/" || value == "/probe" ||
                value == "/-/reload" || value.find_first_of("?# ") != std::string::npos)
                return failure("option --web.telemetry-path takes a path such as /metrics, "
                               "other than /, /probe and /-/reload");
            options.telemetryPath = value;
        } else {
            return failure("unknown option " + std::string(name));
        }
    }
    if (!serversGiven)
        return failure("--servers FILE is required");
    return {options, {}};
}

} // namespace kestrun::exporter
