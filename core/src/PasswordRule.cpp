#include "kestrun/core/PasswordRule.h"

namespace kestrun::core {

std::string passwordProblem(std::string_view password) {
    for (char c : password) {
        auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F)
            return "the rcon password holds a blank or a control character, which a server splits "
                   "off: it can never match";
    }
    if (password.size() > kMaxPasswordLength)
        return "the rcon password is longer than 63 bytes, which cannot be sent";
    return {};
}

} // namespace kestrun::core
