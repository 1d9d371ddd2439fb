#!/usr/bin/env bash
# Fails when an include runs against the layer order of docs/ARCHITECTURE.md: a folder may include
# its own files and folders of lower levels only, and nothing but host/ includes host/. Every
# source outside tests/, bench/, fuzz/ and build trees is checked, so a new folder needs a layer.
# It also fails when a folder's CMakeLists.txt links a tw_* library that none of its sources
# includes, or does not link the library of a folder that one of them includes: each folder links
# exactly what it includes. A library the document names as the lowest of its kind (Qt Widgets)
# is linked by no folder below that level.
# Usage: scripts/check-layers.sh [source root]
set -euo pipefail

root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
doc="$root/docs/ARCHITECTURE.md"
[[ -f $doc ]] || { echo "check-layers: no $doc" >&2; exit 2; }

declare -A level=()
while read -r number folders; do
    for folder in $folders; do level[$folder]=$number; done
done < <(sed -n '/<!-- layers:/,/<!-- end of layers -->/p' "$doc" |
         awk -F'|' '$2 ~ /^ *[0-9]+ *$/ { gsub(/ /, "", $2); print $2, $3 }')
((${#level[@]} > 0)) || { echo "check-layers: $doc states no layers" >&2; exit 2; }

declare -A allowed=()
while read -r from to; do allowed["$from $to"]=1; done < <(
    sed -n 's/^<!-- allowed: \([^ ]*\) \([^ ]*\) -->$/\1 \2/p' "$doc")

# <!-- lowest: LIBRARY FOLDER -->: LIBRARY is linked only at FOLDER's level and above.
declare -A lowest=()
while read -r library folder; do
    [[ -n ${level[$folder]:-} ]] || {
        echo "check-layers: $doc gives $library the lowest folder $folder, which has no layer" >&2
        exit 2
    }
    lowest[$library]=$folder
done < <(sed -n 's/^<!-- lowest: \([^ ]*\) \([^ ]*\) -->$/\1 \2/p' "$doc")

# The folder a path belongs to: the deepest folder of the table that holds it (a library nested in
# another folder, such as platform/automation/dbus), else platform/<part> for the platform and the
# top folder otherwise. Set in REPLY: the check runs it twice per include.
folder_of() {
    local path=$1 folder best=
    for folder in "${!level[@]}"; do
        if [[ $path == "$folder"/* && ${#folder} -gt ${#best} ]]; then best=$folder; fi
    done
    if [[ -n $best ]]; then
        REPLY=$best
    elif [[ $path == platform/* ]]; then
        path=${path#platform/}
        REPLY=platform/${path%%/*}
    else
        REPLY=${path%%/*}
    fi
}

# A folder's library: tw_ and the folder with / as _ (platform/ide/source: tw_platform_ide_source).
library_of() { REPLY=tw_${1//\//_}; }

# The commands of a CMakeLists.txt, one a line: the name and its arguments, without comments
# (a # outside quotes up to the line's end) and with the lines of one command joined.
cmake_commands() {
    awk '
        {
            line = ""; quoted = 0
            for (i = 1; i <= length($0); ++i) {
                c = substr($0, i, 1)
                if (c == "\"") quoted = !quoted
                else if (c == "#" && !quoted) break
                line = line c
            }
            text = text " " line
        }
        END {
            gsub(/[\t\r]/, " ", text)
            depth = 0; command = ""
            for (i = 1; i <= length(text); ++i) {
                c = substr(text, i, 1)
                if (c == "(") { if (depth++ == 0) { command = command " "; continue } }
                else if (c == ")") { if (--depth == 0) { print command; command = ""; continue } }
                command = command c
            }
        }' "$1" | sed 's/^ *//; s/  */ /g'
}

cd "$root"
failures=0
fail() {
    echo "$*" >&2
    failures=$((failures + 1))
}

# needed["folder library"]: the first include (file:line: target) that needs the library linked.
# exe_needed["folder library file"]: the same for the allowed edges, which the executable built
# from the file links.
declare -A needed=() exe_needed=()
while IFS=: read -r file line text; do
    [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]*)\" ]] || continue
    target=${BASH_REMATCH[1]}
    [[ $target == */* ]] || continue
    folder_of "$file"
    from=$REPLY
    folder_of "$target"
    to=$REPLY
    [[ $from == "$to" ]] && continue
    library_of "$to"
    if [[ -n ${allowed["$file $target"]:-} ]]; then
        key="$from $REPLY $file"
        [[ -n ${exe_needed[$key]:-} ]] || exe_needed[$key]="$file:$line: includes $target"
        continue
    fi
    if [[ -z ${level[$from]:-} ]]; then
        fail "$file:$line: folder $from has no layer in docs/ARCHITECTURE.md"
        continue
    fi
    if [[ -z ${level[$to]:-} ]]; then
        fail "$file:$line: includes $target from $to, which has no layer"
        continue
    elif [[ $to == host ]]; then
        fail "$file:$line: includes $target: nothing outside host/ includes host/"
    elif ((level[$to] >= level[$from])); then
        fail "$file:$line: includes $target: $from (level ${level[$from]}) may not include" \
             "$to (level ${level[$to]})"
    fi
    key="$from $REPLY"
    [[ -n ${needed[$key]:-} ]] || needed[$key]="$file:$line: includes $target"
done < <(find . \( -path ./tests -o -path ./bench -o -path ./fuzz -o -path './build*' \
                 -o \( -name '.?*' ! -name . \) \) -prune \
                 -o -type f \( -name '*.h' -o -name '*.cpp' \) -print0 |
         xargs -0 -r grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' | sed 's|^\./||')

# The links of each folder of the table: linked["folder library"] names the targets that link it,
# and sources["folder target"] an executable's sources.
declare -A linked=() sources=()
for folder in $(printf '%s\n' "${!level[@]}" | sort); do
    [[ -d $folder ]] || continue
    cmake="$folder/CMakeLists.txt"
    if [[ ! -f $cmake ]]; then
        fail "$folder: no CMakeLists.txt builds the folder's library"
        continue
    fi
    while read -r command name arguments; do
        case ${command,,} in
        add_executable) sources["$folder $name"]=" $arguments " ;;
        target_link_libraries)
            for library in $arguments; do
                if [[ -n ${lowest[$library]:-} ]] &&
                   ((level[$folder] < level[${lowest[$library]}])); then
                    fail "$cmake: $name links $library, which nothing below" \
                         "${lowest[$library]} (level ${level[${lowest[$library]}]}) links;" \
                         "$folder is level ${level[$folder]}"
                fi
                # The folder's executables link its own library.
                library_of "$folder"
                [[ $library == tw_* && $library != tw_warnings && $library != "$REPLY" ]] ||
                    continue
                linked["$folder $library"]+=" $name"
            done
            ;;
        esac
    done < <(cmake_commands "$cmake")
done

while IFS= read -r key; do
    [[ -n $key ]] || continue
    folder=${key% *} library=${key#* }
    [[ -f $folder/CMakeLists.txt ]] || continue
    [[ -n ${linked[$key]:-} ]] ||
        fail "${needed[$key]}: $folder/CMakeLists.txt does not link $library"
done < <(printf '%s\n' "${!needed[@]}" | sort)

# An allowed edge across the layers is linked by the executable built from its file, and by
# nothing else of the folder.
declare -A exe_links=()
while IFS= read -r key; do
    [[ -n $key ]] || continue
    read -r folder library file <<<"$key"
    [[ -f $folder/CMakeLists.txt ]] || continue
    executable=
    for entry in "${!sources[@]}"; do
        [[ ${entry% *} == "$folder" && ${sources[$entry]} == *" ${file#"$folder"/} "* ]] &&
            executable=${entry#* }
    done
    if [[ -z $executable ]]; then
        fail "${exe_needed[$key]}: no executable of $folder/CMakeLists.txt is built from $file" \
             "to link $library"
    elif [[ " ${linked["$folder $library"]:-} " != *" $executable "* ]]; then
        fail "${exe_needed[$key]}: $folder/CMakeLists.txt does not link $library to $executable"
    else
        exe_links["$folder $library $executable"]=1
    fi
done < <(printf '%s\n' "${!exe_needed[@]}" | sort)

while IFS= read -r key; do
    [[ -n $key ]] || continue
    folder=${key% *} library=${key#* }
    [[ -n ${needed[$key]:-} ]] && continue
    for name in ${linked[$key]}; do
        [[ -n ${exe_links["$key $name"]:-} ]] ||
            fail "$folder/CMakeLists.txt: $name links $library, which no source of $folder includes"
    done
done < <(printf '%s\n' "${!linked[@]}" | sort)

if ((failures > 0)); then
    echo "check-layers: $failures include(s) or link(s) against the layers of" \
         "docs/ARCHITECTURE.md" >&2
    exit 1
fi
echo "check-layers: every include runs downward and every folder links what it includes" \
     "(${#level[@]} folders)"
