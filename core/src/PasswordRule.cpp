#include "kestrun/core/PasswordRule.h"

namespace kestrun::core {

std::string passwordProblem(std::string_view password) {
    if (password.find('\0') != std::string_view::npos)
        return "the rcon password holds a zero byte, which cannot be sent";
    if (password.size() > kMaxPasswordLength)
        return "the rcon password is longer than 63 bytes, which cannot be sent";
    return {};
}

} // namespace kestrun::core
