// SPDX-License-Identifier: GPL-3.0-or-later
// How the datagrams of one reply become one text.
#pragma once

#include <cstddef>

namespace kestrun {

// The text that status() and rcon() return: io_buffer's 8191 characters.
inline constexpr std::size_t kReplyTextLimit = 8191;
// The longest head a game puts in front of its reply's text ("\xff\xff\xff\xffprint\n").
inline constexpr std::size_t kLongestReplyHead = 10;

// The reply text being gathered into a buffer of `capacity` + `head_room` + 1 bytes.
class ReplyAssembly {
public:
    // The game's head in front of the first datagram takes up to `head_room` bytes beyond
    // `capacity`, so that the capacity counts the server's text alone.
    ReplyAssembly(char* text, int server_type, std::size_t capacity = kReplyTextLimit,
                  std::size_t head_room = 0)
        : text_(text), server_type_(server_type), capacity_(capacity), head_room_(head_room) {
        text_[0] = '\0';
    }

    // Appends one datagram from the server, `size` bytes at `datagram`. From the second datagram
    // on, the head that the game repeats on every datagram of a long reply is dropped where the
    // datagram begins with exactly it: Quake 2's and Quake 3's "\xff\xff\xff\xffprint\n",
    // QuakeWorld's and DarkPlaces' "\xff\xff\xff\xffn". The text ends at the datagram's first
    // zero byte; what goes beyond the capacity is dropped, and the reply counts as cut.
    void append(const char* datagram, std::size_t size);

    std::size_t length() const { return length_; }
    bool continued() const { return continued_; }
    bool cut() const { return cut_; }

private:
    // The length of the game's head at the start of a datagram, 0 when it has none.
    std::size_t head(const char* datagram, std::size_t size) const;

    char* text_;
    int server_type_;
    std::size_t capacity_;
    std::size_t head_room_;
    std::size_t length_ = 0;
    bool continued_ = false;
    bool cut_ = false;
};

} // namespace kestrun
