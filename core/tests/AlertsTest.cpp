// SPDX-License-Identifier: GPL-3.0-or-later
// The alert rules: which round raises which alert, and what each switch silences.
#include "kestrun/core/Alerts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace core = kestrun::core;
using core::Alert;
using core::AlertSwitches;
using core::Occupancy;
using core::Reachability;
using core::RoundResult;
using core::ServerCondition;
using Alerts = std::vector<Alert>;

const char* nameOf(Alert alert) {
    switch (alert) {
    case Alert::WentDown:
        return "WentDown";
    case Alert::CameBack:
        return "CameBack";
    case Alert::BecameFull:
        return "BecameFull";
    case Alert::BecameEmpty:
        return "BecameEmpty";
    }
    return "?";
}

std::string text(const Alerts& alerts) {
    std::string joined;
    for (Alert alert : alerts)
        joined += std::string(joined.empty() ? "" : " ") + nameOf(alert);
    return joined;
}

constexpr RoundResult kSilent{false, 0, -1};
RoundResult answer(int players, int maxPlayers, std::optional<int> bots = std::nullopt) {
    return {true, players, maxPlayers, bots};
}
ServerCondition condition(Reachability reachability, std::optional<Occupancy> last = {}) {
    return {reachability, last};
}

const AlertSwitches kAll{};
const AlertSwitches kNone{false, false, false, false};

TEST(Alerts, OneRound) {
    struct Case {
        const char* what;
        ServerCondition previous;
        RoundResult round;
        AlertSwitches switches;
        ServerCondition next;
        Alerts alerts;
    };
    const Occupancy some{5, 16}, full{16, 16}, empty{0, 16};
    const Case cases[] = {
        // The first round after the start only learns.
        {"start, answered", {}, answer(5, 16), kAll, condition(Reachability::Answering, some), {}},
        {"start, answered full",
         {},
         answer(16, 16),
         kAll,
         condition(Reachability::Answering, full),
         {}},
        {"start, answered empty",
         {},
         answer(0, 16),
         kAll,
         condition(Reachability::Answering, empty),
         {}},
        {"start, silent", {}, kSilent, kAll, condition(Reachability::MissedOnce), {}},

        // Going down takes two silent rounds in a row, and is reported once.
        {"first miss",
         condition(Reachability::Answering, some),
         kSilent,
         kAll,
         condition(Reachability::MissedOnce, some),
         {}},
        {"second miss",
         condition(Reachability::MissedOnce, some),
         kSilent,
         kAll,
         condition(Reachability::Down, some),
         {Alert::WentDown}},
        // A server never seen up is not down: it is only not answering.
        {"second miss since the start",
         condition(Reachability::MissedOnce),
         kSilent,
         kAll,
         condition(Reachability::Down),
         {}},
        {"third miss",
         condition(Reachability::Down, some),
         kSilent,
         kAll,
         condition(Reachability::Down, some),
         {}},
        {"answer after one miss",
         condition(Reachability::MissedOnce, some),
         answer(5, 16),
         kAll,
         condition(Reachability::Answering, some),
         {}},
        {"answer after going down",
         condition(Reachability::Down, some),
         answer(5, 16),
         kAll,
         condition(Reachability::Answering, some),
         {Alert::CameBack}},
        {"first answer after silence since the start",
         condition(Reachability::Down),
         answer(16, 16),
         kAll,
         condition(Reachability::Answering, full),
         {}},

        // Full and empty compare with the last answer.
        {"fills up",
         condition(Reachability::Answering, Occupancy{15, 16}),
         answer(16, 16),
         kAll,
         condition(Reachability::Answering, full),
         {Alert::BecameFull}},
        {"stays full",
         condition(Reachability::Answering, full),
         answer(16, 16),
         kAll,
         condition(Reachability::Answering, full),
         {}},
        {"over the limit",
         condition(Reachability::Answering, some),
         answer(18, 16),
         kAll,
         condition(Reachability::Answering, Occupancy{18, 16}),
         {Alert::BecameFull}},
        {"the limit drops to the players",
         condition(Reachability::Answering, Occupancy{8, 16}),
         answer(8, 8),
         kAll,
         condition(Reachability::Answering, Occupancy{8, 8}),
         {Alert::BecameFull}},
        {"no limit is never full",
         condition(Reachability::Answering, Occupancy{3, -1}),
         answer(30, -1),
         kAll,
         condition(Reachability::Answering, Occupancy{30, -1}),
         {}},
        {"a limit of 0 is none",
         condition(Reachability::Answering, Occupancy{0, 0}),
         answer(0, 0),
         kAll,
         condition(Reachability::Answering, Occupancy{0, 0}),
         {}},
        {"empties",
         condition(Reachability::Answering, some),
         answer(0, 16),
         kAll,
         condition(Reachability::Answering, empty),
         {Alert::BecameEmpty}},
        {"full to empty at once",
         condition(Reachability::Answering, full),
         answer(0, 16),
         kAll,
         condition(Reachability::Answering, empty),
         {Alert::BecameEmpty}},
        {"stays empty",
         condition(Reachability::Answering, empty),
         answer(0, 16),
         kAll,
         condition(Reachability::Answering, empty),
         {}},

        // Where the reply tells its bots, full and empty count humans.
        {"8 bots in 8 slots are not full",
         condition(Reachability::Answering, Occupancy{7, 8, 7}),
         answer(8, 8, 8),
         kAll,
         condition(Reachability::Answering, Occupancy{8, 8, 8}),
         {}},
        {"humans take the slots bots held",
         condition(Reachability::Answering, Occupancy{8, 8, 6}),
         answer(8, 8, 0),
         kAll,
         condition(Reachability::Answering, Occupancy{8, 8, 0}),
         {Alert::BecameFull}},
        {"the last human leaves, the bots stay",
         condition(Reachability::Answering, Occupancy{4, 8, 3}),
         answer(3, 8, 3),
         kAll,
         condition(Reachability::Answering, Occupancy{3, 8, 3}),
         {Alert::BecameEmpty}},
        {"the last bot leaves a server without humans",
         condition(Reachability::Answering, Occupancy{1, 8, 1}),
         answer(0, 8, 0),
         kAll,
         condition(Reachability::Answering, Occupancy{0, 8, 0}),
         {}},
        {"filled during one miss",
         condition(Reachability::MissedOnce, some),
         answer(16, 16),
         kAll,
         condition(Reachability::Answering, full),
         {Alert::BecameFull}},
        {"back and empty",
         condition(Reachability::Down, some),
         answer(0, 16),
         kAll,
         condition(Reachability::Answering, empty),
         {Alert::CameBack, Alert::BecameEmpty}},

        // Switches silence an alert, never the condition.
        {"down switched off",
         condition(Reachability::MissedOnce, some),
         kSilent,
         {false, true, true, true},
         condition(Reachability::Down, some),
         {}},
        {"back with down switched off",
         condition(Reachability::Down, some),
         answer(5, 16),
         {false, true, true, true},
         condition(Reachability::Answering, some),
         {Alert::CameBack}},
        {"back switched off",
         condition(Reachability::Down, some),
         answer(0, 16),
         {true, false, true, true},
         condition(Reachability::Answering, empty),
         {Alert::BecameEmpty}},
        {"full switched off",
         condition(Reachability::Answering, some),
         answer(16, 16),
         {true, true, false, true},
         condition(Reachability::Answering, full),
         {}},
        {"empty switched off",
         condition(Reachability::Answering, some),
         answer(0, 16),
         {true, true, true, false},
         condition(Reachability::Answering, empty),
         {}},
        {"all off",
         condition(Reachability::Down, some),
         answer(16, 16),
         kNone,
         condition(Reachability::Answering, full),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::RoundOutcome outcome = core::afterRound(c.previous, c.round, c.switches);
        EXPECT_EQ(outcome.condition, c.next);
        EXPECT_EQ(text(outcome.alerts), text(c.alerts));
    }
}

// A server's rounds one after another, each fed the condition the one before left.
struct Step {
    RoundResult round;
    Alerts alerts;
};

void runRounds(const std::vector<Step>& steps) {
    ServerCondition condition;
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("round " + std::to_string(index++));
        core::RoundOutcome outcome = core::afterRound(condition, step.round);
        EXPECT_EQ(text(outcome.alerts), text(step.alerts));
        condition = outcome.condition;
    }
}

TEST(Alerts, RoundsInARow) {
    runRounds({
        {answer(16, 16), {}}, // full at the start: nothing to report
        {answer(16, 16), {}},
        {kSilent, {}},
        {answer(2, 16), {}}, // one lost round
        {kSilent, {}},
        {kSilent, {Alert::WentDown}},
        {kSilent, {}},
        {kSilent, {}},
        {answer(0, 16), {Alert::CameBack, Alert::BecameEmpty}},
        {answer(16, 16), {Alert::BecameFull}},
        {kSilent, {}},
        {kSilent, {Alert::WentDown}},
        {answer(16, 16), {Alert::CameBack}}, // full before it went down, full again
    });
}

// Down and back are said of a server seen up once; before that, silence raises nothing.
TEST(Alerts, NeverSeenUpUntilItAnswers) {
    runRounds({
        {kSilent, {}},
        {kSilent, {}},
        {kSilent, {}},
        {answer(3, 16), {}}, // first seen up: it came, it did not come back
        {kSilent, {}},
        {kSilent, {Alert::WentDown}},
        {answer(3, 16), {Alert::CameBack}},
    });
}

TEST(Alerts, EachSwitchAllowsItsOwnKind) {
    const Alert kinds[] = {Alert::WentDown, Alert::CameBack, Alert::BecameFull, Alert::BecameEmpty};
    for (Alert off : kinds) {
        SCOPED_TRACE(nameOf(off));
        AlertSwitches switches;
        switch (off) {
        case Alert::WentDown:
            switches.wentDown = false;
            break;
        case Alert::CameBack:
            switches.cameBack = false;
            break;
        case Alert::BecameFull:
            switches.becameFull = false;
            break;
        case Alert::BecameEmpty:
            switches.becameEmpty = false;
            break;
        }
        for (Alert kind : kinds)
            EXPECT_EQ(switches.allows(kind), kind != off) << nameOf(kind);
    }
}

} // namespace
