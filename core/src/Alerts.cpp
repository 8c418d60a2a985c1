// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrun/core/Alerts.h"

namespace kestrun::core {

bool AlertSwitches::allows(Alert alert) const {
    switch (alert) {
    case Alert::WentDown:
        return wentDown;
    case Alert::CameBack:
        return cameBack;
    case Alert::BecameFull:
        return becameFull;
    case Alert::BecameEmpty:
        return becameEmpty;
    }
    return false;
}

int humans(const Occupancy& occupancy) {
    return occupancy.players - occupancy.bots.value_or(0);
}

bool isFull(const Occupancy& occupancy) {
    return occupancy.maxPlayers > 0 && humans(occupancy) >= occupancy.maxPlayers;
}

RoundOutcome afterRound(const ServerCondition& previous, const RoundResult& round,
                        const AlertSwitches& switches) {
    RoundOutcome outcome;
    ServerCondition& next = outcome.condition;
    std::vector<Alert> raised;

    if (!round.answered) {
        next.lastAnswer = previous.lastAnswer;
        // One silent round is a lost datagram as often as a stopped server: only a second one in
        // a row counts, and the server is reported down once, not every round it stays so.
        switch (previous.reachability) {
        case Reachability::Unknown:
        case Reachability::Answering:
            next.reachability = Reachability::MissedOnce;
            break;
        case Reachability::MissedOnce:
            next.reachability = Reachability::Down;
            // "Down" is a server that was up and stopped answering; one never seen up is only
            // not answering, which the list shows.
            if (previous.lastAnswer)
                raised.push_back(Alert::WentDown);
            break;
        case Reachability::Down:
            next.reachability = Reachability::Down;
            break;
        }
    } else {
        const Occupancy now{round.players, round.maxPlayers, round.bots};
        next.reachability = Reachability::Answering;
        next.lastAnswer = now;
        // Back only where down was said: a server first seen up now came, it did not come back.
        if (previous.reachability == Reachability::Down && previous.lastAnswer)
            raised.push_back(Alert::CameBack);
        // Compared with the last answer, however long ago: players who came or left while the
        // server was silent changed it all the same. Nothing to compare with before a first one.
        if (previous.lastAnswer) {
            const Occupancy& before = *previous.lastAnswer;
            if (isFull(now) && !isFull(before))
                raised.push_back(Alert::BecameFull);
            if (humans(now) == 0 && humans(before) > 0)
                raised.push_back(Alert::BecameEmpty);
        }
    }

    for (Alert alert : raised) {
        if (switches.allows(alert))
            outcome.alerts.push_back(alert);
    }
    return outcome;
}

} // namespace kestrun::core
