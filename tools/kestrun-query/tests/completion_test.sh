#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The bash completion of kestrun-query, run as bash runs it: the command line split into
# COMP_WORDS at blanks and at COMP_WORDBREAKS, the function that `complete -p` names called, and
# COMPREPLY compared with what should be offered. The options and their values are checked against
# `kestrun-query --help`, so that a new option cannot be left out; the servers against a settings
# file written here, in each of the places Kestrun looks for it.
#
# Usage: completion_test.sh COMPLETION_FILE KESTRUN_QUERY
set -uo pipefail
completion=$(realpath "$1")
query=$(realpath "$2")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/home" "$work/cwd"
export HOME=$work/home
unset XDG_CONFIG_HOME
# A Kestrun elsewhere on PATH would bring its own portable settings file.
export PATH=$work/bin:/usr/bin:/bin
cd "$work/cwd" || exit 1

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# shellcheck source=/dev/null
source "$completion"
registered=$(complete -p kestrun-query 2>/dev/null)
[[ $registered =~ -F\ ([^ ]+)\ kestrun-query$ ]] || {
    echo "FAIL: no completion function for kestrun-query: '$registered'"
    exit 1
}
function=${BASH_REMATCH[1]}

# Sets COMP_LINE, COMP_POINT, COMP_WORDS and COMP_CWORD as bash does for the cursor at the end of
# $1, calls the completion and prints COMPREPLY sorted, one a line.
offered() {
    local line=$1 word='' c i
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMP_WORDS=()
    for ((i = 0; i < ${#line}; i++)); do
        c=${line:i:1}
        if [[ $c == [[:space:]] ]]; then
            [[ -n $word ]] && COMP_WORDS+=("$word")
            word=
        elif [[ $COMP_WORDBREAKS == *"$c"* ]]; then
            # A run of word-break characters is a word of its own.
            if [[ -n $word && $COMP_WORDBREAKS != *"${word: -1}"* ]]; then
                COMP_WORDS+=("$word")
                word=
            fi
            word+=$c
        else
            if [[ -n $word && $COMP_WORDBREAKS == *"${word: -1}"* ]]; then
                COMP_WORDS+=("$word")
                word=
            fi
            word+=$c
        fi
    done
    COMP_WORDS+=("$word")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    "$function" kestrun-query "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    [[ ${#COMPREPLY[@]} -eq 0 ]] || printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
}

# expect LINE WORD...: the completion of LINE offers exactly the WORDs.
expect() {
    local line=$1
    shift
    local want got
    want=$([[ $# -eq 0 ]] || printf '%s\n' "$@" | LC_ALL=C sort)
    got=$(offered "$line")
    [[ $got == "$want" ]] || fail "'$line' offers [${got//$'\n'/ }], not [${want//$'\n'/ }]"
}

help=$("$query" --help) || {
    echo "FAIL: $query --help"
    exit 1
}

# Every option the help names, and "--", and nothing else.
mapfile -t helpOptions < <(grep -oE '(^|[^[:alnum:]-])--?[a-z][a-z-]*' <<<"$help" |
    sed -E 's/^[^-]*//' | LC_ALL=C sort -u)
[[ ${#helpOptions[@]} -ge 8 ]] || fail "only ${#helpOptions[@]} options found in --help"
expect 'kestrun-query -' "${helpOptions[@]}" --
expect 'kestrun-query --ty' --type
# The values the help gives after --type and --format.
valuesOf() {
    grep -oE -- "^ +$1 [a-z0-9|]+\$" <<<"$help" | sed -E "s/^ +$1 //" | tr '|' '\n'
}
mapfile -t types < <(valuesOf --type)
mapfile -t formats < <(valuesOf --format)
[[ ${#types[@]} -eq 5 ]] || fail "--help lists ${#types[@]} game types: ${types[*]}"
[[ ${#formats[@]} -eq 3 ]] || fail "--help lists ${#formats[@]} formats: ${formats[*]}"
expect 'kestrun-query --type ' "${types[@]}"
expect 'kestrun-query --format ' "${formats[@]}"
expect 'kestrun-query --type q' q2 q3 qw
expect 'kestrun-query --type=q' q2 q3 qw
expect 'kestrun-query --format=pr' prometheus
expect 'kestrun-query status --type ' "${types[@]}"
expect 'kestrun-query --count ' # a number: nothing to offer
touch servers.txt servers-old.txt
expect 'kestrun-query --servers serv' servers.txt servers-old.txt
expect 'kestrun-query status --servers=servers.' servers.txt

# No settings file yet: only the commands.
expect 'kestrun-query ' status watch history seen
expect 'kestrun-query status ' # nothing known
expect 'kestrun-query history --since ' 30m 24h 7d
expect 'kestrun-query seen --since=2' 24h
expect 'kestrun-query history --history serv' servers.txt servers-old.txt
expect 'kestrun-query seen RailGod --j' --json
expect 'kestrun-query seen ' # a name: nothing to offer

# The history as Kestrun writes it, and as older versions and hand edits left it.
mkdir -p "$HOME/.config/kestrun"
cat >"$HOME/.config/kestrun/Kestrun.ini" <<EOF
[commands]
0=127.0.0.9:1:Q3
[Servers]
0=127.0.0.1:27960:Q3
 1 = "[::1]:26000:DP"
2=example.org:27500:QW:hunter2
3=10.0.0.1:27910:
;4=commented.example:27960:Q3
5=\$(touch\${IFS}$work/run):1:Q3
6=no-port.example
[watched]
0=watched.example:27960:Q3
[servers]
7=second-section.example:27910:Q2
EOF
expect 'kestrun-query ' status watch history seen 127.0.0.1:27960 '[::1]:26000' example.org:27500 \
    10.0.0.1:27910 "\$(touch\${IFS}$work/run):1"
expect 'kestrun-query st' status
expect 'kestrun-query status ' 127.0.0.1:27960 127.0.0.1:27960:q3 '[::1]:26000' '[::1]:26000:dp' \
    example.org:27500 example.org:27500:qw 10.0.0.1:27910 "\$(touch\${IFS}$work/run):1" \
    "\$(touch\${IFS}$work/run):1:q3"
# Bash replaces the part after the last ':' only.
expect 'kestrun-query status 127.0.0.1:' 27960 27960:q3
expect 'kestrun-query --json status 127.0.0.1:27960:' q3
expect 'kestrun-query status [::1]:26000:' dp
expect 'kestrun-query watch --interval 5 ex' example.org:27500 example.org:27500:qw
expect 'kestrun-query status -- ex' example.org:27500 example.org:27500:qw
expect 'kestrun-query history ex' example.org:27500 example.org:27500:qw
expect 'kestrun-query history 127.0.0.1:27960 --s' --servers --since
expect 'kestrun-query status 10.0.0.1:27910 --c' --count
# After one server's address, its command; after rcon, the server's console command.
expect 'kestrun-query 127.0.0.1 ' rcon status bans ban unban say maps map
expect 'kestrun-query --type q3 127.0.0.1:27960 r' rcon
expect 'kestrun-query 127.0.0.1 rcon '
expect 'kestrun-query 127.0.0.1 status '
expect 'kestrun-query 127.0.0.1 b' bans ban
expect 'kestrun-query 127.0.0.1 u' unban
# A ban's duration, after the address or before it; say's words are the server's.
expect 'kestrun-query 127.0.0.1 ban 10.9.8.7 -' --for
expect 'kestrun-query 127.0.0.1 ban 10.9.8.7 --for ' 10m 1h 1d permanent
expect 'kestrun-query 127.0.0.1 ban --for=1' 10m 1h 1d
expect 'kestrun-query 127.0.0.1 ban --for=p' permanent
expect 'kestrun-query 127.0.0.1 say -'
expect 'kestrun-query 127.0.0.1 maps '
[[ $(offered 'kestrun-query status ') != *hunter2* ]] || fail "an old line's password is offered"
[[ ! -e $work/run ]] || fail "a server's text in the settings file was run as a command"

# $XDG_CONFIG_HOME when it is an absolute path; ~/.config when it is empty or relative.
mkdir -p "$work/xdg/kestrun"
printf '[servers]\n0=xdg.example:27500:QW\n' >"$work/xdg/kestrun/Kestrun.ini"
XDG_CONFIG_HOME=$work/xdg expect 'kestrun-query status ' xdg.example:27500 xdg.example:27500:qw
XDG_CONFIG_HOME=xdg expect 'kestrun-query status 1' 127.0.0.1:27960 127.0.0.1:27960:q3 \
    10.0.0.1:27910
XDG_CONFIG_HOME='' expect 'kestrun-query status 1' 127.0.0.1:27960 127.0.0.1:27960:q3 10.0.0.1:27910

# A Kestrun.INI beside the Kestrun on PATH: used when it is writable, and, when it is not, only
# until the user's file exists.
printf '#!/bin/sh\n' >"$work/bin/Kestrun"
chmod +x "$work/bin/Kestrun"
printf '[servers]\n0=portable.example:27960:Q3\n' >"$work/bin/Kestrun.INI"
expect 'kestrun-query status ' portable.example:27960 portable.example:27960:q3
if [[ $(id -u) -ne 0 ]]; then
    chmod a-w "$work/bin/Kestrun.INI"
    expect 'kestrun-query status e' example.org:27500 example.org:27500:qw
    XDG_CONFIG_HOME=$work/nowhere expect 'kestrun-query status ' portable.example:27960 \
        portable.example:27960:q3
    chmod u+w "$work/bin/Kestrun.INI"
else
    echo "skipped as root: a settings file that cannot be written"
fi

if [[ $failures -ne 0 ]]; then
    echo "$failures failures"
    exit 1
fi
echo "all completions as expected"
