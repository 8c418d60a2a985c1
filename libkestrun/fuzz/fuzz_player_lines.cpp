// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary replies to the player-line parser. Input: one byte that picks the server type,
// then the reply text. The table must hold, in order, exactly the lines behind the info string
// that read as players with a name (each line cut out by a std::string model), with every byte
// the parser leaves alone still holding its old garbage; the complete view must walk the same
// lines and point only inside the reply.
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
#include "StatusReply.h"

namespace {

constexpr unsigned char kGarbage = 0xA5;

// The non-empty lines behind the info string: QuakeWorld's is the first line, the others' the
// second. A line ends at LF; a CR right before it belongs to the line end.
std::vector<std::string> player_lines(const std::string& text, bool quakeworld) {
    std::size_t at = 0;
    for (int header = quakeworld ? 1 : 2; header > 0 && at <= text.size(); --header) {
        std::size_t newline = text.find('\n', at);
        at = newline == std::string::npos ? text.size() + 1 : newline + 1;
    }
    std::vector<std::string> lines;
    while (at < text.size()) {
        std::size_t end = std::min(text.find('\n', at), text.size());
        std::string line = text.substr(at, end - at);
        if (end < text.size() && !line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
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
    // Sized to the text exactly, so that a read past its terminator is a heap overflow.
    std::unique_ptr<char[]> reply(new char[length + 1]);
    std::memcpy(reply.get(), data + 1, length);
    reply[length] = '\0';
    const std::string text(reply.get());
    const int dialect = kestrun::status_dialect(reply.get(), server_type);
    const bool quakeworld = dialect == 1;

    PlayerRecord players[64];
    std::memset(players, kGarbage, sizeof players);
    int count = kestrun::parse_player_lines(reply.get(), server_type, players);

    FUZZ_CHECK(count >= 0 && count <= 64);
    for (int i = 0; i < count; ++i) {
        FUZZ_CHECK(std::memchr(players[i].name, '\0', sizeof players[i].name) != nullptr);
        FUZZ_CHECK(players[i].name[0] != '\0');
    }
    if (count < 64)
        FUZZ_CHECK(players[count].name[0] == '\0');

    std::vector<PlayerRecord> expected;
    std::vector<std::string> view_lines;
    for (const std::string& line : player_lines(text, quakeworld)) {
        kestrun::PlayerLine player;
        if (!kestrun::read_player_line(line, quakeworld, player))
            continue;
        view_lines.push_back(line);
        FUZZ_CHECK(player.name.data() >= line.data() &&
                   player.name.data() + player.name.size() <= line.data() + line.size());
        FUZZ_CHECK(player.team >= -1 || !quakeworld);
        PlayerRecord record;
        std::memset(&record, kGarbage, sizeof record);
        if (kestrun::parse_player_line(line, quakeworld ? 1 : 2, record) && expected.size() < 64)
            expected.push_back(record);
    }
    FUZZ_CHECK(static_cast<std::size_t>(count) == expected.size());
    for (int i = 0; i < count; ++i)
        FUZZ_CHECK(std::memcmp(&expected[i], &players[i], sizeof expected[i]) == 0);

    // The view walks the same lines, each a span of the reply.
    const kestrun::StatusLayout layout = kestrun::status_layout(text, dialect);
    std::size_t at = 0;
    std::size_t walked = 0;
    kestrun::PlayerLine player;
    while (kestrun::next_player_line(layout.players, at, layout.quakeworld, player)) {
        FUZZ_CHECK(walked < view_lines.size());
        FUZZ_CHECK(player.line == view_lines[walked]);
        FUZZ_CHECK(player.line.data() >= text.data() &&
                   player.line.data() + player.line.size() <= text.data() + text.size());
        ++walked;
    }
    FUZZ_CHECK(walked == view_lines.size());
    return 0;
}
