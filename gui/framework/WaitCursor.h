// SPDX-License-Identifier: GPL-3.0-or-later
// The wait cursor as a nesting count: while any operation waits, the pointer shows that the
// program is busy, as an arrow with an hourglass, since the window still takes input.
#pragma once

namespace fw {

void BeginWaitCursor();
void EndWaitCursor();
int WaitCursorDepth();

// Ends the wait on every way out of a scope.
class WaitCursor {
public:
    WaitCursor() { BeginWaitCursor(); }
    ~WaitCursor() { EndWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace fw
