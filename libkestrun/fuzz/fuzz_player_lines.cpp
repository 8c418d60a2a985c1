// Feeds arbitrary replies to the player-line parser. Input: one byte that picks the server type,
// then the reply text. The table must come out as parse_player_line gives it for each line cut
// out independently, with every byte the parsers leave alone still holding its old garbage.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "PlayerLines.h"
#include "ReplyAssembly.h"

namespace {

constexpr unsigned char kGarbage = 0xA5;

std::vector<std::string> nonempty_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = std::min(text.find('\n', at), text.size());
        if (end > at)
            lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The handle's type codes 1 to 3 stand for themselves; other bytes wrap around.
    const int server_type = (data[0] + 2) % 3 + 1;
    std::size_t length = std::min(size - 1, kestrun::kReplyTextLimit);
    std::unique_ptr<char[]> reply(new char[length + 1]);
    std::memcpy(reply.get(), data + 1, length);
    reply[length] = '\0';
    const std::string text(reply.get());

    PlayerRecord players[64];
    std::memset(players, kGarbage, sizeof players);
    int count = kestrun::parse_player_lines(reply.get(), server_type, players);

    FUZZ_CHECK(count >= 0 && count <= 64);
    for (int i = 0; i < count; ++i)
        FUZZ_CHECK(std::memchr(players[i].name, '\0', sizeof players[i].name) != nullptr);
    if (count < 64)
        FUZZ_CHECK(players[count].name[0] == '\0');

    std::vector<std::string> lines = nonempty_lines(text);
    std::size_t header_lines = server_type == 1 ? 1 : 2;
    std::size_t records = lines.size() > header_lines ? lines.size() - header_lines : 0;
    FUZZ_CHECK(static_cast<std::size_t>(count) == std::min<std::size_t>(records, 64));
    for (int i = 0; i < count; ++i) {
        PlayerRecord expected;
        std::memset(&expected, kGarbage, sizeof expected);
        bool matched =
            kestrun::parse_player_line(lines[header_lines + i].c_str(), server_type, expected);
        FUZZ_CHECK(!matched || (expected.name[0] != '\0' && std::strlen(expected.name) <= 31));
        FUZZ_CHECK(std::memcmp(&expected, &players[i], sizeof expected) == 0);
    }
    return 0;
}
