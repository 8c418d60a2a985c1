// The wait cursor as a nesting count: the hourglass shows while any operation waits.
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
