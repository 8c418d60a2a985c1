// Auto-update: the status query repeated every N seconds while the box is checked.
#include "CRemoteDlg.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "resource.h"

namespace {

// The longest period the timer takes: the largest number of whole seconds whose milliseconds fit
// a signed 32-bit int.
constexpr long kMaxIntervalSeconds = INT_MAX / 1000;

int PeriodMilliseconds(long seconds) {
    return static_cast<int>(std::min(seconds, kMaxIntervalSeconds) * 1000);
}

} // namespace

long CRemoteDlg::AutoUpdateSeconds() const {
    return std::strtol(GetDlgItemText(IDC_AUTO_UPDATE_SECONDS).constData(), nullptr, 10);
}

void CRemoteDlg::OnAutoUpdate() {
    if (IsDlgButtonChecked(IDC_AUTO_UPDATE)) {
        EnableItem(IDC_AUTO_UPDATE_SECONDS, true);
        EnableItem(IDC_AUTO_UPDATE_SPIN, true);
        long seconds = AutoUpdateSeconds();
        if (seconds > 0)
            SetTimer(AUTO_UPDATE_TIMER, PeriodMilliseconds(seconds));
    } else {
        EnableItem(IDC_AUTO_UPDATE_SECONDS, false);
        EnableItem(IDC_AUTO_UPDATE_SPIN, false);
        KillTimer(AUTO_UPDATE_TIMER);
    }
}

void CRemoteDlg::OnChangeAutoUpdateSeconds() {
    if (!IsDlgButtonChecked(IDC_AUTO_UPDATE))
        return;
    long seconds = AutoUpdateSeconds();
    if (seconds > 0) // 0 or no digits leave a running timer at its period
        SetTimer(AUTO_UPDATE_TIMER, PeriodMilliseconds(seconds));
}

void CRemoteDlg::OnDeltaPosAutoUpdateSpin(int step) {
    long seconds = std::clamp(AutoUpdateSeconds(), 0L, kMaxIntervalSeconds);
    seconds = std::clamp(seconds - step, 0L, kMaxIntervalSeconds);
    SetDlgItemText(IDC_AUTO_UPDATE_SECONDS, QByteArray::number(static_cast<qlonglong>(seconds)));
}

fw::Task<void> CRemoteDlg::OnTimer(int id) {
    if (id != AUTO_UPDATE_TIMER)
        co_return;
    // A tick that falls into an exchange, a message box, the change-key dialog or the pop-up menu
    // is skipped: it neither waits nor nests a refresh (and its boxes) inside the open one.
    if (m_session.Busy() || SomethingOpen())
        co_return;
    int result = co_await OnGetPublicStats();
    if (result != 0) {
        CheckDlgButton(IDC_AUTO_UPDATE, false);
        OnAutoUpdate();
    }
}
