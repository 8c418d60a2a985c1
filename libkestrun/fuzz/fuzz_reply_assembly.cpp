// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary datagram trains to ReplyAssembly and compares the text with a std::string
// model of the same rules, inside a buffer fenced by canaries.
//
// Input: one byte that picks the server type (0 to 4; rcon replies reach the assembly with type
// 0 too), then datagrams, each as a 16-bit little-endian count of content bytes, one padding
// byte, and the content. The datagram is its content followed by 512 bytes of '.' per unit of
// padding (at most 70000 bytes in all), so that short inputs still reach datagrams larger than
// the receive area and the 8191-character cut.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "ReplyAssembly.h"

namespace {

constexpr std::size_t kMaxDatagram = 70000;
constexpr std::size_t kPaddingUnit = 512;
constexpr int kMaxDatagrams = 64; // bounds one input's cost; real replies have a handful
constexpr std::size_t kCanary = 64;
constexpr unsigned char kCanaryByte = 0xC3;

// The length of the game's head at the start of a datagram, 0 when it has none.
std::size_t model_head(int server_type, std::string_view datagram) {
    constexpr std::string_view print_head("\xff\xff\xff\xffprint\n", 10);
    constexpr std::string_view quakeworld_head("\xff\xff\xff\xffn", 5);
    if ((server_type == 2 || server_type == 3) && datagram.starts_with(print_head))
        return print_head.size();
    if ((server_type == 1 || server_type == 4) && datagram.starts_with(quakeworld_head))
        return quakeworld_head.size();
    return 0;
}

std::string model_text(int server_type, std::string_view datagram, bool continued) {
    if (continued)
        datagram.remove_prefix(model_head(server_type, datagram));
    return std::string(datagram.substr(0, datagram.find('\0')));
}

bool canaries_intact(const unsigned char* area, std::size_t size) {
    return std::all_of(area, area + size, [](unsigned char byte) { return byte == kCanaryByte; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const int server_type = data[0] % 5;

    // Every byte of the text area starts non-zero, so a missing terminator shows.
    constexpr std::size_t kHeadRoom = kestrun::kLongestReplyHead;
    unsigned char area[kCanary + kHeadRoom + kestrun::kReplyTextLimit + 1 + kCanary];
    std::memset(area, kCanaryByte, sizeof area);
    char* text = reinterpret_cast<char*>(area + kCanary);
    const unsigned char* tail = area + kCanary + kHeadRoom + kestrun::kReplyTextLimit + 1;

    kestrun::ReplyAssembly assembly(text, server_type, kestrun::kReplyTextLimit, kHeadRoom);
    // The first datagram's head does not count against the limit.
    std::size_t limit = kestrun::kReplyTextLimit;
    FUZZ_CHECK(assembly.length() == 0 && text[0] == '\0' && !assembly.continued());

    std::string expected;
    bool expected_cut = false;
    std::size_t at = 1;
    for (int taken = 0; taken < kMaxDatagrams && at + 3 <= size; ++taken) {
        std::size_t content = data[at] | (std::size_t{data[at + 1]} << 8);
        std::size_t padding = data[at + 2] * kPaddingUnit;
        at += 3;
        content = std::min(content, size - at);
        // Sized exactly, so that a read past the datagram is a heap overflow.
        std::size_t datagram_size = std::min(content + padding, kMaxDatagram);
        std::unique_ptr<char[]> datagram(new char[datagram_size]);
        std::memset(datagram.get(), '.', datagram_size);
        std::memcpy(datagram.get(), data + at, std::min(content, datagram_size));
        at += content;

        assembly.append(datagram.get(), datagram_size);
        const std::string_view bytes(datagram.get(), datagram_size);
        if (taken == 0)
            limit += model_head(server_type, bytes);
        expected += model_text(server_type, bytes, taken > 0);
        expected_cut = expected_cut || expected.size() > limit;
        expected.resize(std::min(expected.size(), limit));

        FUZZ_CHECK(assembly.continued());
        FUZZ_CHECK(assembly.length() <= limit);
        FUZZ_CHECK(text[assembly.length()] == '\0');
        FUZZ_CHECK(std::strlen(text) == assembly.length());
        FUZZ_CHECK(canaries_intact(area, kCanary) && canaries_intact(tail, kCanary));
        FUZZ_CHECK(std::string_view(text, assembly.length()) == expected);
        FUZZ_CHECK(assembly.cut() == expected_cut);
    }
    return 0;
}
