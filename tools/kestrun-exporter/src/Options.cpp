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
    "                               (default 10s; never sooner than 2 s after its last request)\n"
    "  --timeout SECONDS            how long each request waits for its answer (default 2s)\n"
    "  --web.listen-address ADDRESS where to serve, HOST:PORT or :PORT for every address\n"
    "                               (default 127.0.0.1:29960)\n"
    "  --web.telemetry-path PATH    the path of the metrics (default /metrics)\n"
    "  --help                       print this help and exit\n"
    "  --version                    print the version and exit\n"
    "\n"
    "SIGHUP or POST /-/reload reads the servers file again.\n";

// "10", "10s", "1.5s", "500ms", "2m": seconds, as Prometheus's own programs write durations.
std::optional<double> seconds(std::string_view text) {
    double scale = 1;
    if (text.ends_with("ms")) {
        scale = 0.001;
        text.remove_suffix(2);
    } else if (text.ends_with('s')) {
        text.remove_suffix(1);
    } else if (text.ends_with('m')) {
        scale = 60;
        text.remove_suffix(1);
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value * scale;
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
        // Nothing else matters then.
        if (word == "--help" || word == "-h") {
            Options help;
            help.help = true;
            return {help, {}};
        }
        if (word == "--version") {
            Options version;
            version.version = true;
            return {version, {}};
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
            const std::optional<double> interval = seconds(value);
            if (!interval || *interval < 1 || *interval > 86400 ||
                *interval != std::floor(*interval))
                return failure("option --interval takes whole seconds from 1 to 86400 (such as "
                               "10 or 10s or 1m)");
            options.interval = std::chrono::seconds(static_cast<long long>(*interval));
        } else if (name == "--timeout") {
            const std::optional<double> timeout = seconds(value);
            if (!timeout || *timeout < 0.1 || *timeout > 60)
                return failure("option --timeout takes seconds from 0.1 to 60 (such as 2 or "
                               "500ms)");
            options.timeout = std::chrono::milliseconds(std::lround(*timeout * 1000));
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
