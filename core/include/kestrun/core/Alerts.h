// SPDX-License-Identifier: GPL-3.0-or-later
// When a watched server deserves a word to the desktop: it went down, came back, became full or
// became empty. Keep one ServerCondition per watched server, starting from the default (nothing
// known yet), and after each round of asking it:
//
//     RoundOutcome outcome = afterRound(condition, {answered, players, maxPlayers}, switches);
//     condition = outcome.condition;
//     for (Alert alert : outcome.alerts) ... notify ...
//
// The rules see rounds only, never clocks: the watcher decides when a round is due.
//
// "Full" and "empty" are about humans where the reply tells its bots: a server whose 8 slots
// hold 8 bots is empty and not full. Bots kept by a player minimum (Nexuiz's minplayers,
// bot_join_empty) leave as people come, so their slots are taken as open; no reply tells the
// bots a game would keep whatever the humans, so none are counted that way. Where the bots are
// not told, every player counts as a human, as before.
#pragma once

#include <optional>
#include <vector>

namespace kestrun::core {

enum class Alert {
    WentDown,    // the second round in a row without an answer, from a server seen up before
    CameBack,    // an answer after the server went down (never from one first seen up now)
    BecameFull,  // the humans reached the limit (a limit above 0)
    BecameEmpty, // the humans dropped to none from some
};

// Which alerts the user wants; each kind can be switched off alone. Switches only silence an
// alert: the condition moves on the same, so that "came back" still follows a silenced "went
// down".
struct AlertSwitches {
    bool wentDown = true;
    bool cameBack = true;
    bool becameFull = true;
    bool becameEmpty = true;

    bool allows(Alert alert) const;

    friend bool operator==(const AlertSwitches&, const AlertSwitches&) = default;
};

enum class Reachability {
    Unknown,    // no round yet since the start
    Answering,  // answered the last round
    MissedOnce, // the last round went unanswered, the one before did not (or was the start)
    Down,       // two rounds or more in a row went unanswered
};

struct Occupancy {
    int players = 0;
    int maxPlayers = -1;                    // -1: the reply gave no limit
    std::optional<int> bots = std::nullopt; // among the players, where the reply tells

    friend bool operator==(const Occupancy&, const Occupancy&) = default;
};

// What the rules remember of one server between rounds.
struct ServerCondition {
    Reachability reachability = Reachability::Unknown;
    // The players of the last answer since the start; kept while the server is silent, so that
    // the answer after a silence is compared with what was last seen.
    std::optional<Occupancy> lastAnswer;

    friend bool operator==(const ServerCondition&, const ServerCondition&) = default;
};

struct RoundResult {
    bool answered = false;
    int players = 0;                        // read only when answered
    int maxPlayers = -1;                    // read only when answered; -1 or 0: no limit
    std::optional<int> bots = std::nullopt; // read only when answered; where the reply tells
};

struct RoundOutcome {
    ServerCondition condition;
    std::vector<Alert> alerts; // the reachability alert first, then the players' one
};

// The players that are not bots: all of them when the bots are not told.
int humans(const Occupancy& occupancy);

// The humans at the limit. A limit of 0 or less is none, and a server without a limit is never
// full.
bool isFull(const Occupancy& occupancy);

// The condition after one more round, and the alerts that round raises among those `switches`
// allows. The first round after the start raises none, whatever it brings.
RoundOutcome afterRound(const ServerCondition& previous, const RoundResult& round,
                        const AlertSwitches& switches = {});

} // namespace kestrun::core
