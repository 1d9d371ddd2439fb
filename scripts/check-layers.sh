#!/usr/bin/env bash
# Fails when an include runs against the layer order of docs/ARCHITECTURE.md: a folder may include
# its own files and folders of lower levels only, and nothing but host/ includes host/. Every
# source outside tests/, bench/, fuzz/ and build trees is checked, so a new folder needs a layer.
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

# The folder a path belongs to: the deepest folder of the table that holds it (a library nested in
# another folder, such as platform/automation/dbus), else platform/<part> for the platform and the
# top folder otherwise.
folder_of() {
    local path=$1 folder best=
    for folder in "${!level[@]}"; do
        if [[ $path == "$folder"/* && ${#folder} -gt ${#best} ]]; then best=$folder; fi
    done
    if [[ -n $best ]]; then
        echo "$best"
    elif [[ $path == platform/* ]]; then
        path=${path#platform/}
        echo "platform/${path%%/*}"
    else
        echo "${path%%/*}"
    fi
}

cd "$root"
failures=0
while IFS=: read -r file line text; do
    target=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' <<<"$text")
    [[ -n $target && $target == */* ]] || continue
    from=$(folder_of "$file")
    to=$(folder_of "$target")
    [[ $from == "$to" ]] && continue
    [[ -n ${allowed["$file $target"]:-} ]] && continue
    if [[ -z ${level[$from]:-} ]]; then
        echo "$file:$line: folder $from has no layer in docs/ARCHITECTURE.md" >&2
        failures=$((failures + 1))
        continue
    fi
    if [[ -z ${level[$to]:-} ]]; then
        echo "$file:$line: includes $target from $to, which has no layer" >&2
        failures=$((failures + 1))
    elif [[ $to == host ]]; then
        echo "$file:$line: includes $target: nothing outside host/ includes host/" >&2
        failures=$((failures + 1))
    elif ((level[$to] >= level[$from])); then
        echo "$file:$line: includes $target: $from (level ${level[$from]}) may not include" \
             "$to (level ${level[$to]})" >&2
        failures=$((failures + 1))
    fi
done < <(find . \( -path ./tests -o -path ./bench -o -path ./fuzz -o -path './build*' \
                 -o \( -name '.?*' ! -name . \) \) -prune \
                 -o -type f \( -name '*.h' -o -name '*.cpp' \) -print0 |
         xargs -0 -r grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' | sed 's|^\./||')

if ((failures > 0)); then
    echo "check-layers: $failures include(s) against the layers of docs/ARCHITECTURE.md" >&2
    exit 1
fi
echo "check-layers: every include runs downward (${#level[@]} folders)"
