// Which rcon passwords can reach a server at all.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrun::core {

// What a CQServer handle keeps of a password; a longer one would be cut and so never match.
inline constexpr std::size_t kMaxPasswordLength = 63;

// Why `password` cannot be sent as it is, in one line for the operator; empty when it can.
std::string passwordProblem(std::string_view password);

} // namespace kestrun::core
