// SPDX-License-Identifier: GPL-3.0-or-later
#include "Support.h"

#include <gtest/gtest.h>

#include <thread>

namespace kestrun::testserver::test {

std::vector<Incoming> ask(TestServer& server, UdpClient& client, std::string_view request) {
    const std::string marker = oob + "end of reply";
    const std::size_t before = server.requests().size();
    client.send(server.port(), request);
    if (!server.waitForRequests(before + 1, std::chrono::seconds(2))) {
        ADD_FAILURE() << "the server did not receive the request";
        return {};
    }
    server.scriptReplies({{marker}});
    client.send(server.port(), oob + "marker");
    std::vector<Incoming> reply;
    for (int i = 0; i < 1000; ++i) {
        auto incoming = client.receive();
        if (!incoming) {
            ADD_FAILURE() << "no marker after " << reply.size() << " datagrams";
            break;
        }
        if (incoming->bytes == marker) {
            break;
        }
        reply.push_back(std::move(*incoming));
    }
    return reply;
}

std::string consoleText(Game game, const std::vector<Incoming>& reply) {
    const bool letterHead = game == Game::QuakeWorld || game == Game::DarkPlaces;
    const std::string head = oob + (letterHead ? "n" : "print\n");
    std::string text;
    for (const Incoming& datagram : reply) {
        std::string_view bytes = datagram.bytes;
        EXPECT_TRUE(bytes.starts_with(head)) << bytes;
        bytes.remove_prefix(std::min(head.size(), bytes.size()));
        if (game == Game::QuakeWorld) {
            EXPECT_TRUE(bytes.ends_with('\0'));
            bytes.remove_suffix(bytes.empty() ? 0 : 1);
        }
        text += bytes;
    }
    return text;
}

void expectAnswers(TestServer& server, const std::vector<Timed>& script) {
    UdpClient clients[2];
    const auto start = std::chrono::steady_clock::now();
    for (const Timed& step : script) {
        std::this_thread::sleep_until(start + step.at);
        clients[step.client].send(server.port(), step.request);
        const auto reply = clients[step.client].receive(std::chrono::milliseconds(60));
        EXPECT_EQ(reply.has_value(), step.answered) << step.request << " at " << step.at.count();
    }
    EXPECT_EQ(server.requests().size(), script.size()); // dropped ones too
}

} // namespace kestrun::testserver::test
