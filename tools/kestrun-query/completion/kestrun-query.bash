# Bash completion of kestrun-query: its options, their values, the commands, and the servers of
# Kestrun's history, read from Kestrun's settings file.
#
# It needs nothing of the bash-completion package, so that sourcing this file in a plain bash
# works as well as the package's loader does.

# The settings file Kestrun reads at start-up, by the window's own rules: the portable
# Kestrun.INI beside the executable when it is there and writable (it and its folder), or when it
# is there and the user's file is not yet; else $XDG_CONFIG_HOME/kestrun/Kestrun.ini (an unset,
# empty or relative value means ~/.config).
_kestrun_query_settings_file() {
    local config=${XDG_CONFIG_HOME-}
    [[ $config == /* ]] || config=$HOME/.config
    local user=$config/kestrun/Kestrun.ini
    local program portable=
    if program=$(type -P Kestrun); then
        portable=${program%/*}/Kestrun.INI
    fi
    if [[ -n $portable && -f $portable ]]; then
        if [[ -w $portable && -w ${portable%/*} ]] || [[ ! -e $user ]]; then
            printf '%s\n' "$portable"
            return
        fi
    fi
    printf '%s\n' "$user"
}

# The history's servers, most recent first, each as ADDRESS:PORT and, when the type is one
# kestrun-query knows and $1 is not "ports", ADDRESS:PORT:TYPE too. A line beyond the third field
# is an older version's password: it is cut off here and never offered.
_kestrun_query_history() {
    local file
    file=$(_kestrun_query_settings_file)
    [[ -r $file ]] || return 0
    # Like the window's reader: section and key names match without regard to ASCII case, names and
    # values lose their surrounding blanks and one pair of quotes, ';' starts a comment line, and
    # the first [servers] section and the first line of each key count.
    LC_ALL=C awk -v portsOnly="$([[ ${1-} == ports ]] && echo 1)" '
        function trim(s) { sub(/^[ \t\r]+/, "", s); sub(/[ \t\r]+$/, "", s); return s }
        function offer(word) { if (!(word in offered)) { offered[word] = 1; print word } }
        BEGIN { quote = sprintf("%c", 39) }
        /^[ \t]*;/ { next }
        /^[ \t]*\[/ {
            name = $0
            sub(/^[ \t]*\[/, "", name)
            if (index(name, "]") > 1) {
                name = tolower(trim(substr(name, 1, index(name, "]") - 1)))
                if (inServers) done = 1
                inServers = (name == "servers" && !done)
                next
            }
        }
        inServers && index($0, "=") {
            key = trim(substr($0, 1, index($0, "=") - 1))
            value = trim(substr($0, index($0, "=") + 1))
            if (key !~ /^[0-9]$/ || (key in entry)) next
            first = substr(value, 1, 1)
            if (length(value) >= 2 && first == substr(value, length(value)) &&
                (first == "\"" || first == quote))
                value = substr(value, 2, length(value) - 2)
            entry[key] = value
        }
        END {
            for (i = 0; i <= 9; i++) {
                if (!(i in entry)) continue
                line = entry[i]
                if (substr(line, 1, 1) == "[") {
                    end = index(line, "]")
                    if (end < 3) continue
                    address = substr(line, 1, end)
                    rest = substr(line, end + 1)
                } else {
                    colon = index(line, ":")
                    if (colon < 2) continue
                    address = substr(line, 1, colon - 1)
                    rest = substr(line, colon)
                }
                # rest is ":PORT:TYPE", maybe followed by ":PASSWORD".
                if (split(rest, field, ":") < 3 || field[1] != "" || field[2] !~ /^[0-9]+$/)
                    continue
                offer(address ":" field[2])
                type = tolower(field[3])
                if (!portsOnly && type ~ /^(qw|q2|q3|dp)$/) offer(address ":" field[2] ":" type)
            }
        }' "$file" 2>/dev/null
}

# Appends to `candidates` each of the words after the first that begins with the first. Not
# compgen -W, which would expand a '$' or a '`' in a word of the settings file as shell code.
_kestrun_query_matching() {
    local cur=$1 word
    shift
    for word; do
        [[ $word == "$cur"* ]] && candidates+=("$word")
    done
}

_kestrun_query_takes_value() {
    case $1 in
    --type | --format | --servers | --interval | --count | --password-file | --for | --since | \
        --history) return 0 ;;
    esac
    return 1
}

_kestrun_query() {
    COMPREPLY=()
    # The words as the command line has them, split at blanks only: bash also splits at ':' and
    # '=', which would cut an address or --type=q3 into pieces.
    local line=${COMP_LINE:0:COMP_POINT}
    local -a words
    IFS=$' \t\n' read -r -a words <<<"$line"
    [[ $line == *[[:space:]] || ${#words[@]} -eq 0 ]] && words+=("")
    local cword=$((${#words[@]} - 1))
    local cur=${words[cword]}

    local -a options=(--type --json --long --raw --format --servers --interval --count --password-file
        --for --since --history --help -h --)
    local -a candidates=()
    local files=0

    # Where the command line is. The options come first; the first word after them is "status" or
    # "watch" (many servers, among which options may come too), or the HOST of one server, which
    # its command follows; after "rcon" or "say", the words are the server's; after "ban", its
    # --for may come; "history" takes a server and "seen" a name, options among them.
    local i word mode=options ended=0 option='' value='' prefix=''
    for ((i = 1; i < cword; i++)); do
        word=${words[i]}
        if [[ ($mode == options || $mode == list || $mode == ban || $mode == history ||
            $mode == seen) && $ended -eq 0 &&
            $word == -?* ]]; then
            if [[ $word == -- ]]; then
                ended=1
            elif _kestrun_query_takes_value "$word"; then
                ((i + 1 == cword)) && option=$word value=$cur
                ((i++))
            fi
            continue
        fi
        case $mode in
        options)
            case $word in
            status | watch) mode=list ;;
            history | seen) mode=$word ;;
            *) mode=host ;;
            esac
            ;;
        host)
            case $word in
            rcon | say) mode=rcon ;;
            ban) mode=ban ;;
            *) mode=finished ;;
            esac
            ;;
        esac
    done
    local optionsHere=0
    [[ ($mode == options || $mode == list || $mode == ban || $mode == history ||
        $mode == seen) && $ended -eq 0 ]] && optionsHere=1
    # The value after an option's '='.
    if [[ -z $option && $optionsHere -eq 1 && $cur == --*=* ]] &&
        _kestrun_query_takes_value "${cur%%=*}"; then
        option=${cur%%=*} value=${cur#*=} prefix=${cur%%=*}=
    fi

    if [[ -n $option ]]; then
        case $option in
        --type) _kestrun_query_matching "$value" qw q2 q3 dp auto ;;
        --format) _kestrun_query_matching "$value" text json prometheus ;;
        --for) _kestrun_query_matching "$value" 10m 1h 1d permanent ;;
        --since) _kestrun_query_matching "$value" 30m 24h 7d ;;
        --servers | --password-file | --history)
            mapfile -t candidates < <(compgen -f -- "$value")
            files=1
            ;;
        esac
        candidates=("${candidates[@]/#/$prefix}")
    elif [[ $mode == ban && $ended -eq 0 && $cur == -* ]]; then
        _kestrun_query_matching "$cur" --for
    elif ((optionsHere)) && [[ $cur == -* ]]; then
        _kestrun_query_matching "$cur" "${options[@]}"
    else
        case $mode in
        options)
            local -a servers
            mapfile -t servers < <(_kestrun_query_history ports)
            _kestrun_query_matching "$cur" status watch history seen "${servers[@]}"
            ;;
        list | history)
            local -a servers
            mapfile -t servers < <(_kestrun_query_history)
            _kestrun_query_matching "$cur" "${servers[@]}"
            ;;
        host) _kestrun_query_matching "$cur" status rcon bans ban unban say maps map ;;
        esac
    fi

    # Bash replaces only what follows the last ':' or '=' of the word (the characters of
    # COMP_WORDBREAKS): each candidate loses the part of the word before that.
    local cut=
    for ((i = ${#cur} - 1; i >= 0; i--)); do
        if [[ $COMP_WORDBREAKS == *"${cur:i:1}"* && ${cur:i:1} != [[:space:]] ]]; then
            cut=${cur:0:i+1}
            break
        fi
    done
    local candidate
    for candidate in "${candidates[@]}"; do
        COMPREPLY+=("${candidate#"$cut"}")
    done
    ((files)) && compopt -o filenames 2>/dev/null
    return 0
}

complete -F _kestrun_query kestrun-query
