// SPDX-License-Identifier: GPL-3.0-or-later
// The text form of one remembered server: "address:port:type:password".
#pragma once

#include <string>
#include <string_view>

#include "kestrun/core/ServerAddress.h"

namespace kestrun::core {

struct ServerEntryFields {
    std::string address;
    std::string port;
    std::string type;
    std::string password;

    // The server the fields name: a port that is no port is 0, a type left out Unknown.
    ServerAddress server() const;
};

// Reads an entry field by field as the formatted scan "%63[^:]:%5[^:]:%2[^:]:%63s" does: each
// field a bounded run of non-colons, the password a run of non-blanks after leading blanks. The
// scan stops at the first rule that fails, and the fields behind that point stay empty. An IPv6
// address is written in brackets, "[::1]:27960:Q3", which keep its colons apart from the
// fields'; the address field holds it without them.
ServerEntryFields scanServerEntry(std::string_view entry);

// The entry as the settings file keeps it, its first three fields, and the password filed in the
// secret store under that text. The password is whatever follows the third colon.
std::string storedForm(std::string_view entry);
std::string entryPassword(std::string_view entry);

// Whether a stored form is the three fields of a remembered server, the only kind of line that
// has a password in the secret store.
bool isServerStoredForm(std::string_view storedForm);

// Joins a stored form and its password again into a whole entry; anything that is not the three
// fields of a server stays as it was.
std::string joinServerEntry(std::string_view storedForm, std::string_view password);

} // namespace kestrun::core
