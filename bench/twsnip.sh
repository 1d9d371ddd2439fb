#!/usr/bin/env bash
# twsnip against its references, on inputs made by tw_twsnip_bench_data (bench/twsnip.cmake):
#   list    `twsnip list` on a library of 100,000 blocks against the sqlite3 program running the
#           Insert Code list's own query on the same file; target: twsnip within 1.5x
#   import  `twsnip import` of 10,000 VS Code snippets into a fresh library; target: under 2 s
#   import-large  `twsnip import` of 1,000,000 one-line VS Code snippets (a file of about 50 MB)
#           into a fresh library, once, with its peak memory (/usr/bin/time -v); targets: peak
#           resident memory under 300 MB and time under 20 s
#   search  `twsnip list --search` on the library of 100,000 blocks, with its peak memory; target:
#           under 100 ms and 100 MB
#   lsp     `twsnip lsp` through its real framing (bench/lsp.py) on the starter library and on
#           the library of 100,000 blocks; targets: first completion answered under 150 ms and
#           400 ms, completion p95 under 20 ms, resolve p95 under 5 ms, memory under 150 MB
#   copy    `twsnip copy` of the library of BLOCKS blocks from its folder to a database on a
#           private PostgreSQL cluster and back into a new folder, once each; target: each
#           under 60 s
# Each figure of list and import is the median of RUNS runs (default 7; import 5) after one
# warm-up run.
#
#   bench/twsnip.sh [BUILD_DIR] [list|search|lsp|import|import-large|copy|all]
#
# BUILD_DIR defaults to build/bench, configured in release mode when it is new; only the two
# programs are built. BLOCKS, SNIPPETS and LARGE (1000000) change the sizes; TWSNIP names another twsnip to time
# (an installed one, say). The library of BLOCKS blocks is built
# once (it takes a while) and kept in BUILD_DIR/bench/twsnip-data for later runs.
# Exit status: 0 measured (the verdicts say whether each target was met), 1 a command failed or
# gave a wrong result, 2 bad usage.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/lib/runtime-dir.sh"
build=${1:-$here/build/bench}
what=${2:-all}
blocks=${BLOCKS:-100000}
snippets=${SNIPPETS:-10000}
large=${LARGE:-1000000}
case $what in list | search | lsp | import | import-large | copy | all) ;; *)
    echo "usage: bench/twsnip.sh [BUILD_DIR] [list|search|lsp|import|import-large|copy|all]" >&2
    exit 2
    ;;
esac

[[ -x /usr/bin/time ]] || {
    echo "twsnip.sh: /usr/bin/time is missing (the Debian package time)" >&2
    exit 1
}
command -v sqlite3 >/dev/null || {
    echo "twsnip.sh: the sqlite3 program is missing (scripts/setup-deps.sh installs it)" >&2
    exit 1
}
if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target twsnip twsnipvault32 tw_twsnip_bench_data >/dev/null
twsnip=${TWSNIP:-$build/tools/twsnip/twsnip}
data_tool=$build/bench/tw_twsnip_bench_data

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; tw_runtime_dir_cleanup' EXIT

now() { date +%s%N; }

# median_ms FILE: the median of the nanosecond figures in FILE, in milliseconds.
median_ms() {
    sort -n "$1" | awk '{ v[NR] = $1 } END {
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.1f", m / 1e6 }'
}

# timed NAME RUNS COMMAND...: runs COMMAND once to warm up, then RUNS times, output discarded;
# the nanoseconds of each timed run go to $scratch/NAME.times. A failing run stops the script.
timed() {
    local name=$1 runs=$2
    shift 2
    : >"$scratch/$name.times"
    for ((i = 0; i <= runs; i++)); do
        local start end
        start=$(now)
        if ! "$@" >/dev/null 2>"$scratch/$name.err"; then
            echo "twsnip.sh: $name failed: $*" >&2
            sed 's/^/    /' "$scratch/$name.err" >&2
            exit 1
        fi
        end=$(now)
        ((i == 0)) || echo $((end - start)) >>"$scratch/$name.times"
    done
}

# The library of $blocks blocks, built once and kept.
large_library() {
    local folder="$build/bench/twsnip-data/library-$blocks"
    if [[ ! -f $folder/twsnip32.mdb ]]; then
        echo "Building a library of $blocks blocks in $folder (once) ..." >&2
        rm -rf "$folder.building"
        "$data_tool" library "$folder.building" "$blocks"
        mv "$folder.building" "$folder"
    fi
    echo "$folder"
}

bench_list() {
    local runs=${RUNS:-7}
    local folder
    folder=$(large_library)
    local library="$folder/twsnip32.mdb"
    # The Insert Code list's query (data/CodeBlockSources.h), as the dialog and twsnip run it.
    local query='select * from [codeblocks] where [env]=1'
    local listed expected
    listed=$("$twsnip" --library "$folder" list | wc -l)
    expected=$(sqlite3 -readonly "$library" 'select count(*) from [codeblocks] where [env]=1')
    if [[ $listed != "$expected" ]]; then
        echo "twsnip.sh: twsnip lists $listed blocks, the library has $expected listed" >&2
        exit 1
    fi

    timed twsnip_list "$runs" "$twsnip" --library "$folder" list
    timed sqlite3_list "$runs" sqlite3 -readonly "$library" "$query"
    # For reading the figures: sqlite3 printing only what twsnip prints (id, tab, description).
    timed sqlite3_narrow "$runs" sqlite3 -readonly -separator $'\t' "$library" \
        'select [id code], description from [codeblocks] where [env]=1'

    local ours theirs narrow
    ours=$(median_ms "$scratch/twsnip_list.times")
    theirs=$(median_ms "$scratch/sqlite3_list.times")
    narrow=$(median_ms "$scratch/sqlite3_narrow.times")
    echo "== twsnip list: $blocks blocks ($listed listed), median of $runs runs after a warm-up"
    printf '  %-58s %9s ms\n' "twsnip --library FOLDER list" "$ours" \
        "sqlite3 '$query'" "$theirs" \
        "sqlite3 (id, description only; not the reference)" "$narrow"
    awk -v a="$ours" -v b="$theirs" 'BEGIN {
        r = a / b
        printf "  ratio twsnip / sqlite3: %.2fx (target: within 1.50x: %s)\n", r,
               r <= 1.5 ? "met" : "NOT met" }'
}

bench_import() {
    local runs=${RUNS:-5}
    local file="$scratch/snippets.code-snippets"
    "$data_tool" vscode "$file" "$snippets"
    : >"$scratch/import.times"
    local warnings=0
    for ((i = 0; i <= runs; i++)); do
        local folder="$scratch/import-$i"
        "$data_tool" library "$folder" 0
        local start end status=0
        start=$(now)
        "$twsnip" --library "$folder" import "$file" >/dev/null 2>"$scratch/import.err" ||
            status=$?
        end=$(now)
        if ((status != 0)); then
            echo "twsnip.sh: 'twsnip --library FOLDER import FILE' of $snippets VS Code" \
                "snippets failed with status $status:" >&2
            head -5 "$scratch/import.err" | sed 's/^/    /' >&2
            exit 1
        fi
        local rows
        rows=$(sqlite3 -readonly "$folder/twsnip32.mdb" 'select count(*) from [codeblocks]')
        if [[ $rows != "$snippets" ]]; then
            echo "twsnip.sh: the import reported success but the library holds $rows of" \
                "$snippets blocks" >&2
            exit 1
        fi
        warnings=$(wc -l <"$scratch/import.err")
        ((i == 0)) || echo $((end - start)) >>"$scratch/import.times"
        rm -rf "$folder"
    done
    local median
    median=$(median_ms "$scratch/import.times")
    echo "== twsnip import: $snippets VS Code snippets into a fresh library," \
        "median of $runs runs after a warm-up"
    printf '  %-58s %9s ms\n' "twsnip --library FOLDER import FILE" "$median"
    echo "  lines on standard error per import: $warnings"
    awk -v m="$median" 'BEGIN {
        printf "  target: under 2000 ms: %s\n", m < 2000 ? "met" : "NOT met" }'
}

bench_import_large() {
    local file="$scratch/large.code-snippets"
    "$data_tool" vscode-lean "$file" "$large"
    local folder="$scratch/import-large"
    "$data_tool" library "$folder" 0
    local status=0
    /usr/bin/time -v -o "$scratch/large.time" "$twsnip" --library "$folder" import "$file" \
        >/dev/null 2>"$scratch/large.err" || status=$?
    if ((status != 0)); then
        echo "twsnip.sh: 'twsnip --library FOLDER import FILE' of $large VS Code snippets" \
            "failed with status $status:" >&2
        head -5 "$scratch/large.err" | sed 's/^/    /' >&2
        exit 1
    fi
    local rows
    rows=$(sqlite3 -readonly "$folder/twsnip32.mdb" 'select count(*) from [codeblocks]')
    if [[ $rows != "$large" ]]; then
        echo "twsnip.sh: the import reported success but the library holds $rows of" \
            "$large blocks" >&2
        exit 1
    fi
    local size_mb peak_kb elapsed
    size_mb=$(awk -v b="$(stat -c %s "$file")" 'BEGIN { printf "%.1f", b / 1048576 }')
    peak_kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$scratch/large.time")
    # "Elapsed (wall clock) time (h:mm:ss or m:ss): 0:12.34"
    elapsed=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0
        for (i = 1; i <= n; i++) s = s * 60 + p[i]; printf "%.2f", s }' "$scratch/large.time")
    echo "== twsnip import: $large VS Code snippets ($size_mb MB) into a fresh library, once"
    printf '  %-58s %9s s\n' "time" "$elapsed"
    printf '  %-58s %9s MB\n' "peak resident memory" "$(awk -v k="$peak_kb" \
        'BEGIN { printf "%.1f", k / 1024 }')"
    echo "  lines on standard error: $(wc -l <"$scratch/large.err")"
    awk -v k="$peak_kb" -v t="$elapsed" 'BEGIN {
        printf "  target: peak under 300 MB: %s; time under 20 s: %s\n",
               k / 1024 < 300 ? "met" : "NOT met", t < 20 ? "met" : "NOT met" }'
    rm -rf "$folder" "$file"
}

bench_search() {
    local runs=${RUNS:-7}
    local folder
    folder=$(large_library)
    local words="error log"
    timed twsnip_search "$runs" "$twsnip" --library "$folder" list --search "$words"
    /usr/bin/time -f %M -o "$scratch/search.kb" "$twsnip" --library "$folder" list --search "$words" \
        >/dev/null
    local ours peak
    ours=$(median_ms "$scratch/twsnip_search.times")
    peak=$(awk '{ printf "%.1f", $1 / 1024 }' "$scratch/search.kb")
    echo "== twsnip list --search '$words': $blocks blocks, median of $runs runs after a warm-up"
    printf '  %-58s %9s ms\n' "time" "$ours"
    printf '  %-58s %9s MB\n' "peak resident memory" "$peak"
    awk -v t="$ours" -v m="$peak" 'BEGIN {
        printf "  target: under 100 ms: %s; under 100 MB: %s\n",
               t < 100 ? "met" : "NOT met", m < 100 ? "met" : "NOT met" }'
}

bench_lsp() {
    local starter="$scratch/starter"
    mkdir -p "$starter"
    "$build/main/twsnipvault32" --create-library "$starter" >/dev/null
    python3 "$here/bench/lsp.py" "$twsnip" "$starter" --first-target 150
    python3 "$here/bench/lsp.py" "$twsnip" "$(large_library)" --first-target 400
}

# seconds_since START: the seconds from START (nanoseconds) to now.
seconds_since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f", (b - a) / 1e9 }'; }

bench_copy() {
    local folder
    folder=$(large_library)
    local pg="$scratch/pg"
    "$here/scripts/lib/private-postgres.sh" start "$pg" >/dev/null
    # The cluster goes with the scratch folder's trap, also when a copy fails.
    trap '"$here/scripts/lib/private-postgres.sh" stop "$pg" >/dev/null 2>&1 || true
        rm -rf "$scratch"; tw_runtime_dir_cleanup' EXIT
    local socket port role
    socket=$(sed -n 's/^TW_PG_SOCKET_DIR=//p' "$pg/env")
    port=$(sed -n 's/^TW_PG_PORT=//p' "$pg/env")
    role=$(sed -n 's/^TW_PG_ROLE=//p' "$pg/env")
    local uri="postgresql:///twsnip_bench?host=$socket&port=$port&user=$role"
    local start there back
    start=$(now)
    "$twsnip" copy "$folder" "$uri" >/dev/null
    there=$(seconds_since "$start")
    mkdir -p "$scratch/back"
    start=$(now)
    "$twsnip" copy "$uri" "$scratch/back" >/dev/null
    back=$(seconds_since "$start")
    local rows
    rows=$(sqlite3 -readonly "$scratch/back/twsnip32.mdb" 'select count(*) from [codeblocks]')
    if [[ $rows != "$blocks" ]]; then
        echo "twsnip.sh: the copy back holds $rows of $blocks blocks" >&2
        exit 1
    fi
    echo "== twsnip copy: $blocks blocks, once each way"
    printf '  %-58s %9s s\n' "folder -> PostgreSQL" "$there" "PostgreSQL -> folder" "$back"
    awk -v a="$there" -v b="$back" 'BEGIN {
        printf "  target: each under 60 s: %s\n", a < 60 && b < 60 ? "met" : "NOT met" }'
}

case $what in
list) bench_list ;;
search) bench_search ;;
lsp) bench_lsp ;;
copy) bench_copy ;;
import) bench_import ;;
import-large) bench_import_large ;;
all)
    bench_list
    bench_search
    bench_lsp
    bench_import
    bench_import_large
    bench_copy
    ;;
esac
