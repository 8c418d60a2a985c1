// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the console commands among the requests a test server received, whichever way a game
// sends them: plain "rcon PASSWORD COMMAND" or DarkPlaces' signed "srcon" after a getchallenge.
#pragma once

#include <string>
#include <vector>

#include "kestrun/testserver/TestServer.h"

// The rcon password the window tests give their servers.
inline constexpr char kTestPassword[] = "secret";

// The requests without DarkPlaces' getchallenge requests, so that each command stands where a
// plain rcon would.
std::vector<std::string> WithoutChallenges(const std::vector<std::string>& requests);

// Whether `request` sends `command` as `game` does: for the plain games the exact bytes with the
// password; for DarkPlaces a signed request that never holds the password.
bool IsRcon(const std::string& request, kestrun::testserver::Game game, const std::string& command);

// How many of the server's requests, challenges left out, sent `command` as `game` does.
int SentCount(const kestrun::testserver::TestServer& server, kestrun::testserver::Game game,
              const std::string& command);

// The position among the server's requests, challenges left out, of the last one that sent
// `command`; -1: none.
int LastSentAt(const kestrun::testserver::TestServer& server, kestrun::testserver::Game game,
               const std::string& command);

// The request as readable text for a failure message.
std::string Shown(const std::string& request);
