// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces of Prometheus's text exposition format that kestrun-query's --format prometheus and
// kestrun-exporter both write.
#pragma once

#include <string>
#include <string_view>

namespace kestrun::query {

// A label value in double quotes: valid UTF-8 (validUtf8), with backslash, double quote and line
// feed escaped.
void appendLabelValue(std::string& out, std::string_view value);

// A family's "# HELP" and "# TYPE" lines; `type` is "gauge", "counter", ...
void appendFamilyHead(std::string& out, std::string_view name, std::string_view help,
                      std::string_view type);

} // namespace kestrun::query
