// How the datagrams of one reply become one text.
#pragma once

#include <cstddef>

namespace kestrun {

// The text that status() and rcon() return: io_buffer's 8191 characters.
inline constexpr std::size_t kReplyTextLimit = 8191;

// The reply text being gathered into a buffer of `capacity` + 1 bytes.
class ReplyAssembly {
public:
    ReplyAssembly(char* text, int server_type, std::size_t capacity = kReplyTextLimit)
        : text_(text), server_type_(server_type), capacity_(capacity) {
        text_[0] = '\0';
    }

    // Appends one datagram from the server, `size` bytes at `datagram`. From the second datagram
    // on, the head that the game repeats on every datagram of a long reply is dropped: Quake 2's
    // first 10 bytes whatever they are, and the Quake 3 ("\xff\xff\xff\xffprint\n") or
    // QuakeWorld and DarkPlaces ("\xff\xff\xff\xffn") head where the datagram begins with
    // exactly it. The text ends at the datagram's first zero byte; what goes beyond the capacity
    // is dropped, and the reply counts as cut.
    void append(const char* datagram, std::size_t size);

    std::size_t length() const { return length_; }
    bool continued() const { return continued_; }
    bool cut() const { return cut_; }

private:
    std::size_t repeated_head(const char* datagram, std::size_t size) const;

    char* text_;
    int server_type_;
    std::size_t capacity_;
    std::size_t length_ = 0;
    bool continued_ = false;
    bool cut_ = false;
};

} // namespace kestrun
