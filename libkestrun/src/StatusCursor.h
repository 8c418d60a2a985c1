// SPDX-License-Identifier: GPL-3.0-or-later
// The cursors of the complete view (next_status_pair, next_status_player), which a handle and a
// sweep hand out alike.
#pragma once

#include <cstddef>

namespace kestrun {

// A cursor is 0 at the start, then one more than the offset to read on from.
inline bool cursor_offset(int cursor, std::size_t size, std::size_t& offset) {
    if (cursor < 0 || static_cast<std::size_t>(cursor) > size + 1)
        return false;
    offset = cursor == 0 ? 0 : static_cast<std::size_t>(cursor) - 1;
    return true;
}

} // namespace kestrun
