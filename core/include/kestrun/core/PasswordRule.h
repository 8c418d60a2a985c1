// Which rcon passwords can reach a server at all.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrun::core {

// What a CQServer handle keeps of a password; a longer one would be cut and so never match.
inline constexpr std::size_t kMaxPasswordLength = 63;

// Why `password` can never reach a server whole, in one line for the operator (no capital, no
// full stop, never the password itself); empty when it can. Servers split an rcon request into
// words, so a blank or a control character (a zero byte among them) can never match; a handle
// keeps 63 bytes.
std::string passwordProblem(std::string_view password);

} // namespace kestrun::core
