// SPDX-License-Identifier: GPL-3.0-or-later
// Auto-update: the status query repeated every N seconds while the box is checked.
#include "CRemoteDlg.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>

#include <QCheckBox>
#include <QTimer>

#include "base/Text.h"
#include "binding/ServerBinding.h"
#include "kestrun/core/GameType.h"
#include "views/StepField.h"

namespace {

using kestrun::core::GameType;

// The longest period the timer takes: the largest number of whole seconds whose milliseconds fit
// a signed 32-bit int.
constexpr long kMaxIntervalSeconds = INT_MAX / 1000;

int PeriodMilliseconds(long seconds) {
    return static_cast<int>(std::min(seconds, kMaxIntervalSeconds) * 1000);
}

} // namespace

void CRemoteDlg::SetTimer(int id, int milliseconds) {
    if (id == AUTO_UPDATE_TIMER)
        m_autoUpdateTimer->start(milliseconds); // a running one starts its count again
}

// Whatever stops the timer (a failed refresh, the user), the box shows it: a ticked box would
// promise updates that no longer come.
void CRemoteDlg::KillTimer(int id) {
    if (id != AUTO_UPDATE_TIMER)
        return;
    m_autoUpdateTimer->stop();
    m_deferredTick->stop();
    m_ui.autoUpdate->setChecked(false);
    m_ui.autoUpdateSeconds->setEnabled(false);
}

bool CRemoteDlg::IsTimerRunning(int id) const {
    return id == AUTO_UPDATE_TIMER && m_autoUpdateTimer->isActive();
}

long CRemoteDlg::AutoUpdateSeconds() const {
    return std::strtol(fw::FromWidget(m_ui.autoUpdateSeconds->text()).constData(), nullptr, 10);
}

void CRemoteDlg::OnAutoUpdate() {
    if (m_ui.autoUpdate->isChecked()) {
        m_ui.autoUpdateSeconds->setEnabled(true);
        long seconds = AutoUpdateSeconds();
        if (seconds > 0)
            SetTimer(AUTO_UPDATE_TIMER, PeriodMilliseconds(seconds));
    } else {
        m_ui.autoUpdateSeconds->setEnabled(false);
        KillTimer(AUTO_UPDATE_TIMER);
    }
}

void CRemoteDlg::OnChangeAutoUpdateSeconds() {
    if (!m_ui.autoUpdate->isChecked())
        return;
    long seconds = AutoUpdateSeconds();
    if (seconds > 0) // 0 or no digits leave a running timer at its period
        SetTimer(AUTO_UPDATE_TIMER, PeriodMilliseconds(seconds));
}

void CRemoteDlg::OnDeltaPosAutoUpdateSpin(int step) {
    long seconds = std::clamp(AutoUpdateSeconds(), 0L, kMaxIntervalSeconds);
    seconds = std::clamp(seconds - step, 0L, kMaxIntervalSeconds);
    m_ui.autoUpdateSeconds->Edit()->setText(QString::number(seconds));
}

fw::Task<void> CRemoteDlg::OnTimer(int id) {
    if (id != AUTO_UPDATE_TIMER)
        co_return;
    // A tick that falls into an exchange, a message box, the change-key dialog or the pop-up menu
    // is skipped: it neither waits nor nests a refresh (and its boxes) inside the open one. So is
    // one that falls while the user types another server than the one refreshed: it would query
    // a half-typed address. A server chosen from the history is whole, and is asked.
    if (Busy() || SomethingOpen())
        co_return;
    if (!m_binding->Applied().isEmpty() && !m_binding->StillNamed(m_binding->Applied()) &&
        (m_chosenServer.isEmpty() || !m_binding->StillNamed(m_chosenServer)))
        co_return;
    // A tick that would break the server's rate limit, or take the room of the operator's next
    // command, comes back once it would not, instead of waiting on the worker with the window
    // busy (the operator's Send greyed) or being dropped by the server as a failed refresh.
    const bool listing =
        m_ui.alwaysCvars->isChecked() && kestrun::core::hasConsoleVariables(m_session.Type());
    const std::chrono::milliseconds wait = m_session.BeforeTick(listing ? 2 : 1);
    if (wait.count() > 0) {
        m_deferredTick->start(static_cast<int>(std::min<long long>(wait.count(), INT_MAX)));
        co_return;
    }
    m_deferredTick->stop();
    // A refresh that fails has stopped the timer itself.
    co_await OnGetPublicStats();
}
