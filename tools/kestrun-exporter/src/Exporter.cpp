// SPDX-License-Identifier: GPL-3.0-or-later
#include "Exporter.h"

#include <algorithm>
#include <array>

#include "Metrics.h"
#include "ServersFile.h"

namespace kestrun::exporter {
namespace {

constexpr const char* kMetricsType = "text/plain; version=0.0.4; charset=utf-8";

HttpResponse text(int status, std::string body) {
    HttpResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

// "&", "<", ">" and quotes of a text put into the landing page.
std::string html(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

Exporter::Exporter(Options options, Poller& poller, Report report)
    : options_(std::move(options)), poller_(poller), report_(std::move(report)) {}

bool Exporter::reload() {
    std::lock_guard lock(reloading_);
    ServersFileResult read = readServersFile(options_.serversFile);
    if (!read.ok) {
        lastError_ = read.error;
        lastReloadOk_ = false;
        report_(read.error + "; the servers stay as they were");
        return false;
    }
    lastError_.clear();
    configured_ = read.servers.size();
    poller_.setServers(std::move(read.servers));
    lastReloadOk_ = true;
    return true;
}

std::string Exporter::lastError() const {
    std::lock_guard lock(reloading_);
    return lastError_;
}

HttpResponse Exporter::handle(const HttpRequest& request) {
    const bool get = request.method == "GET" || request.method == "HEAD";
    auto only = [&](std::string_view allowed) {
        HttpResponse response = text(405, "method not allowed\n");
        response.headers.emplace_back("Allow", std::string(allowed));
        return response;
    };
    if (request.path == options_.telemetryPath)
        return get ? metrics() : only("GET, HEAD");
    if (request.path == "/probe")
        return get ? probe(request) : only("GET, HEAD");
    if (request.path == "/")
        return get ? landingPage() : only("GET, HEAD");
    if (request.path == "/-/healthy")
        return get ? text(200, "OK\n") : only("GET, HEAD");
    if (request.path == "/-/reload") {
        if (request.method != "POST")
            return only("POST");
        if (reload())
            return text(200, "reloaded\n");
        return text(500, "not reloaded: " + lastError() + "\n");
    }
    return text(404, "not found\n");
}

HttpResponse Exporter::metrics() const {
    const std::vector<ServerState> states = poller_.states();
    HttpResponse response = text(200, renderServers(states));
    response.body += renderExporter(poller_.counters(), lastReloadOk_, configured_);
    response.contentType = kMetricsType;
    return response;
}

HttpResponse Exporter::probe(const HttpRequest& request) const {
    const auto target = std::find_if(request.query.begin(), request.query.end(),
                                     [](const auto& pair) { return pair.first == "target"; });
    if (target == request.query.end() || target->second.empty())
        return text(400, "probe needs ?target=NAME or ?target=ADDRESS:PORT\n");
    // Only a configured server, by its name or its address:port as configured: nothing else is
    // ever asked, and no answer here asks anything.
    std::optional<ServerState> state = poller_.state(target->second);
    if (!state) {
        for (const ServerState& each : poller_.states())
            if (!each.configured.labels.name.empty() &&
                each.configured.labels.name == target->second)
                state = each;
    }
    if (!state)
        return text(404, "no configured server is named so\n");
    HttpResponse response = text(200, renderServers(std::array{*state}));
    response.contentType = kMetricsType;
    return response;
}

HttpResponse Exporter::landingPage() const {
    HttpResponse response =
        text(200, "<!DOCTYPE html>\n<html><head><title>Kestrun Exporter</title></head><body>\n"
                  "<h1>Kestrun Exporter</h1>\n<p>The status of Quake-family game servers.</p>\n"
                  "<ul>\n<li><a href=\"" +
                      html(options_.telemetryPath) +
                      "\">Metrics</a></li>\n"
                      "<li>/probe?target=NAME or ADDRESS:PORT: one configured server</li>\n"
                      "</ul>\n</body></html>\n");
    response.contentType = "text/html; charset=utf-8";
    return response;
}

} // namespace kestrun::exporter
