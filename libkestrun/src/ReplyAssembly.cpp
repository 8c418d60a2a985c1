// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReplyAssembly.h"

#include <algorithm>
#include <cstring>

namespace kestrun {
namespace {

constexpr char kPrintHead[] = "\xff\xff\xff\xffprint\n";
constexpr std::size_t kPrintHeadSize = sizeof kPrintHead - 1;
constexpr char kQuakeWorldHead[] = "\xff\xff\xff\xffn";
constexpr std::size_t kQuakeWorldHeadSize = sizeof kQuakeWorldHead - 1;
static_assert(kPrintHeadSize <= kLongestReplyHead && kQuakeWorldHeadSize <= kLongestReplyHead);

bool begins_with(const char* datagram, std::size_t size, const char* head, std::size_t head_size) {
    return size >= head_size && std::memcmp(datagram, head, head_size) == 0;
}

} // namespace

std::size_t ReplyAssembly::head(const char* datagram, std::size_t size) const {
    switch (server_type_) {
    case 1:
    case 4: // DarkPlaces prints rcon output QuakeWorld's way
        return begins_with(datagram, size, kQuakeWorldHead, kQuakeWorldHeadSize)
                   ? kQuakeWorldHeadSize
                   : 0;
    case 2:
    case 3:
        return begins_with(datagram, size, kPrintHead, kPrintHeadSize) ? kPrintHeadSize : 0;
    default:
        return 0;
    }
}

void ReplyAssembly::append(const char* datagram, std::size_t size) {
    const std::size_t found = head(datagram, size);
    std::size_t skip = 0;
    if (continued_)
        skip = found;
    else
        capacity_ += std::min(found, head_room_);
    const char* text = datagram + skip;
    std::size_t available = size - skip;
    const void* zero = std::memchr(text, '\0', available);
    std::size_t text_size =
        zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - text) : available;
    std::size_t room = capacity_ - length_;
    std::size_t taken = text_size < room ? text_size : room;
    if (taken < text_size)
        cut_ = true;
    std::memcpy(text_ + length_, text, taken);
    length_ += taken;
    text_[length_] = '\0';
    continued_ = true;
}

} // namespace kestrun
