// SPDX-License-Identifier: GPL-3.0-or-later
// A dialog run modally, with a hook through which tests answer it as a user would.
#pragma once

#include <functional>

class QDialog;

namespace fw {

// Shows `dialog` and waits until it is closed; returns QDialog::Accepted or Rejected.
int RunModal(QDialog& dialog);

// Answers dialogs instead of the user, for tests: each dialog that RunModal shows calls the hook
// from inside its own event loop once it is open; the hook ends it as a user would, and one still
// open afterwards is closed as its close box closes it. An empty hook leaves dialogs to the user
// again.
void SetDialogHook(std::function<void(QDialog&)> hook);

} // namespace fw
