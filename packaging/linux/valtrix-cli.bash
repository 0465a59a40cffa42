# bash completion for valtrix-cli: commands, subcommands and options are read from the tool's
# own usage text ("valtrix-cli help"), so they follow the installed version.

_valtrix_cli_usage()
{
    local tool=$1
    if [[ -z ${_valtrix_cli_cache-} || ${_valtrix_cli_cache_tool-} != "$tool" ]]; then
        _valtrix_cli_cache=$(LC_ALL=C.UTF-8 "$tool" help 2>/dev/null)
        _valtrix_cli_cache_tool=$tool
    fi
    printf '%s\n' "$_valtrix_cli_cache"
}

# Prints "command subcommand" per usage line ("-" when there is none), then "command --option"
# per option; a line indented deeper than a call belongs to the call above it.
_valtrix_cli_table()
{
    _valtrix_cli_usage "$1" | awk '
        /^  [a-z]/ {
            cmd = $1; sub_ = $2
            if (sub_ ~ /^[a-z][a-z|-]*$/) { n = split(sub_, s, "|"); for (i = 1; i <= n; i++) print cmd, s[i] }
            else print cmd, "-"
        }
        /^(  [a-z]|   )/ && cmd != "" {
            line = $0
            while (match(line, /--[a-z][a-z-]*/)) { print cmd, substr(line, RSTART, RLENGTH); line = substr(line, RSTART + RLENGTH) }
        }
        /^([^ ]|  --)/ && /--/ {
            line = $0
            while (match(line, /--[a-z][a-z-]*/)) { print "*", substr(line, RSTART, RLENGTH); line = substr(line, RSTART + RLENGTH) }
        }'
}

_valtrix_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    local tool=${COMP_WORDS[0]}
    local table cmd="" sub="" i w
    table=$(_valtrix_cli_table "$tool")
    local common
    common=$(awk '$1 == "*" { print $2 }' <<<"$table" | sort -u)

    # The command and its subcommand: the first words that are neither options nor their values.
    for ((i = 1; i < COMP_CWORD; i++)); do
        w=${COMP_WORDS[i]}
        case $w in
            --config | --catalog | --server | --reports) ((i++)); continue ;;
            -*) continue ;;
        esac
        if [[ -z $cmd ]]; then cmd=$w
        elif [[ -z $sub ]]; then sub=$w
        fi
    done

    case $prev in
        --catalog | --server | --reports)
            mapfile -t COMPREPLY < <(compgen -d -- "$cur"); return ;;
        --config)
            return ;;
        -o | --out | --file | --template)
            mapfile -t COMPREPLY < <(compgen -f -- "$cur"); return ;;
    esac

    if [[ $cur == -* ]]; then
        local opts
        opts=$( { awk -v c="${cmd:-*}" '$1 == c && $2 ~ /^--/ { print $2 }' <<<"$table"; printf '%s\n' "$common" --help; } | sort -u)
        mapfile -t COMPREPLY < <(compgen -W "$opts" -- "$cur")
        return
    fi
    if [[ -z $cmd ]]; then
        local cmds
        cmds=$(awk '$1 != "*" { print $1 }' <<<"$table" | sort -u)
        mapfile -t COMPREPLY < <(compgen -W "$cmds" -- "$cur")
        return
    fi
    local subs
    subs=$(awk -v c="$cmd" '$1 == c && $2 !~ /^-/ { print $2 }' <<<"$table")
    if [[ $cmd == help && -z $sub ]]; then
        subs=$(awk '$1 != "*" && $1 != "help" && $1 != "version" { print $1 }' <<<"$table" | sort -u)
    fi
    if [[ -n $subs && -z $sub ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$subs" -- "$cur")
        return
    fi
    # Documents: orders and selections, JSON descriptions for order build; directories to go into.
    local pattern='@(vfo370|vfo|vfs370|VFO370|VFO|VFS370)'
    [[ $cmd == order && $sub == build ]] && pattern='@(json|JSON)'
    [[ $cmd == demo || $cmd == catalog ]] && pattern=''
    local IFS=$'\n'
    if [[ -n $pattern ]]; then
        COMPREPLY=($(compgen -d -- "$cur") $(shopt -s extglob; compgen -f -X "!*.$pattern" -- "$cur"))
    else
        COMPREPLY=($(compgen -d -- "$cur"))
    fi
    compopt -o filenames 2>/dev/null
}
complete -F _valtrix_cli valtrix-cli
