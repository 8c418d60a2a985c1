// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrometheusText.h"

#include "ShownText.h"

namespace kestrun::query {

void appendLabelValue(std::string& out, std::string_view value) {
    out += '"';
    for (char c : validUtf8(value)) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    out += '"';
}

void appendFamilyHead(std::string& out, std::string_view name, std::string_view help,
                      std::string_view type) {
    out += "# HELP ";
    out += name;
    out += ' ';
    out += help;
    out += "\n# TYPE ";
    out += name;
    out += ' ';
    out += type;
    out += '\n';
}

} // namespace kestrun::query
