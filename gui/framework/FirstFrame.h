// SPDX-License-Identifier: GPL-3.0-or-later
// What a window's start need not wait for: work that runs once the window has drawn its first
// frame, so that the user sees the window first.
#pragma once

#include <functional>

class QObject;
class QWidget;

namespace fw {

// Runs `then` from the event loop once `window` has painted for the first time, or a second
// after this call if it has not painted by then (a window started minimized, say); not at all
// when `context` or the window has gone first.
void AfterFirstFrame(QWidget& window, QObject* context, std::function<void()> then);

// Whether everything given to AfterFirstFrame for `window` has run.
bool FirstFrameDone(const QWidget& window);

} // namespace fw
