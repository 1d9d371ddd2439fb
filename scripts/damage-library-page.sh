#!/usr/bin/env bash
# Makes a damaged copy of a code block library, for trying how the add-in reports damage:
# one leaf page in the middle of the code block table or of its index is overwritten with bytes
# that are no valid page, as a disk fault would, or (misplaced) with a copy of the table's first
# leaf page, as a write that landed on the wrong page; size and header stay. The original is not
# touched.
#
#   scripts/damage-library-page.sh LIBRARY COPY index|table|misplaced
#
# Needs the sqlite3 command-line shell (for its page map, the dbstat table).
set -euo pipefail

if [[ $# -ne 3 || ( $3 != index && $3 != table && $3 != misplaced ) ]]; then
    echo "usage: $0 LIBRARY COPY index|table|misplaced" >&2
    exit 2
fi
library=$1 copy=$2 part=$3
[[ -f $library ]] || { echo "$0: no library $library" >&2; exit 1; }
[[ ! -e $copy ]] || { echo "$0: $copy exists; it is not overwritten" >&2; exit 1; }
if [[ $part == index ]]; then btree='CodeBlocks env'; else btree='CodeBlocks'; fi

cp -- "$library" "$copy"
page_size=$(sqlite3 -readonly "$copy" 'PRAGMA page_size')
leaves=$(sqlite3 -readonly "$copy" "SELECT pageno FROM dbstat WHERE name = '$btree' AND pagetype = 'leaf' ORDER BY pageno")
page=$(awk '{ pages[NR] = $1 } END { if (NR >= 2) print pages[int(NR / 2) + 1] }' <<<"$leaves")
if [[ -z $page ]]; then
    rm -f -- "$copy"
    echo "$0: the $part of $library has fewer than two leaf pages; add more blocks" >&2
    exit 1
fi
if [[ $part == misplaced ]]; then
    first=$(head -n 1 <<<"$leaves")
    dd if="$library" bs="$page_size" skip=$((first - 1)) count=1 status=none |
        dd of="$copy" bs="$page_size" seek=$((page - 1)) count=1 conv=notrunc status=none
else
    head -c "$page_size" /dev/zero | tr '\0' 'Z' |
        dd of="$copy" bs="$page_size" seek=$((page - 1)) count=1 conv=notrunc status=none
fi
echo "damaged page $page ($part, $page_size bytes) of $copy"
