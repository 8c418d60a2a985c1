// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the test server's tests.
#pragma once

#include "UdpClient.h"

#include "kestrun/testserver/TestServer.h"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace kestrun::testserver::test {

using namespace std::string_literals;

inline const std::string oob = "\xff\xff\xff\xff";

inline std::string rconRequest(const std::string& password, const std::string& command) {
    return oob + "rcon " + password + " " + command + '\0';
}

inline std::string statusRequest(Game game) {
    const bool getstatus = game == Game::Quake3 || game == Game::DarkPlaces;
    return oob + (getstatus ? "getstatus" : "status") + '\0';
}

// Every datagram of the reply to request, for a server without faults. The server answers requests
// one after the other, so a scripted marker answering a second request ends the first one's reply
// without waiting for silence. Both requests are recorded.
std::vector<Incoming> ask(TestServer& server, UdpClient& client, std::string_view request);

// The console text carried by rcon reply datagrams, checking each datagram's head.
std::string consoleText(Game game, const std::vector<Incoming>& reply);

// Whether each of the requests, sent at the given times after the first, is answered.
struct Timed {
    std::string request;
    int client; // 0 or 1: two sockets on the same host
    std::chrono::milliseconds at;
    bool answered;
};

// Sends each request at its time and checks whether a reply comes within 60 ms; every request is
// recorded, dropped ones too.
void expectAnswers(TestServer& server, const std::vector<Timed>& script);

} // namespace kestrun::testserver::test
