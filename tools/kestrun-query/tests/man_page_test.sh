#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The manual page of kestrun-query against `kestrun-query --help`: every option the help names is
# in the page, the page names no option the program does not have, and groff reads the page
# without a warning (when groff is installed).
#
# Usage: man_page_test.sh KESTRUN_QUERY MAN_PAGE
set -uo pipefail
query=$1
page=$2

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The options a text names: "-h", "--type", "--password-file", ... (not "--" alone).
options() {
    grep -oE '(^|[^[:alnum:]-])--?[a-z][a-z-]*' | sed -E 's/^[^-]*//' | LC_ALL=C sort -u
}

help=$("$query" --help) || {
    echo "FAIL: $query --help"
    exit 1
}
helpOptions=$(options <<<"$help")
# The page without its comment lines, and with troff's "\-" read as the hyphen it prints.
pageOptions=$(grep -v '^\.\\"' "$page" | sed 's/\\-/-/g' | options)
[[ $(wc -l <<<"$helpOptions") -ge 8 ]] || fail "only these options found in --help: $helpOptions"

missing=$(LC_ALL=C comm -23 <(echo "$helpOptions") <(echo "$pageOptions"))
unknown=$(LC_ALL=C comm -13 <(echo "$helpOptions") <(echo "$pageOptions"))
[[ -z $missing ]] || fail "options of --help missing from the manual page: ${missing//$'\n'/ }"
[[ -z $unknown ]] ||
    fail "options of the manual page that --help does not know: ${unknown//$'\n'/ }"

# The commands, as the help's usage lines give them.
for command in status rcon watch bans ban unban say maps map history seen; do
    grep -q "^\.B $command\$" "$page" || grep -q "^\.BI\? $command " "$page" ||
        fail "the manual page does not describe the command $command"
done

if command -v groff >/dev/null; then
    warnings=$(LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 "$page" 2>&1)
    [[ -z $warnings ]] || fail "groff warns: $warnings"
else
    echo "groff is not installed: the page's troff is not checked"
fi

if [[ $failures -ne 0 ]]; then
    echo "$failures failures"
    exit 1
fi
echo "the manual page has every option of --help, and only those"
