#!/usr/bin/env bash
# The team library on a PostgreSQL server beside the folder library, in one run on a private
# cluster of its own (scripts/lib/private-postgres.sh), with the figures printed side by side:
#   list     the Insert Code list of BLOCKS (100,000) blocks: on an open database (tw_bench_team)
#            and as a whole process (connect, list, print), beside psql running the list's own
#            query and printing its rows, psql reading ids and descriptions only, and, for the
#            folder library, sqlite3 reading ids and descriptions
#   connect  the add-in's connection (the location check opens and closes, then the connection
#            opens) and the same with the first Insert Code list, on the starter library
#   load     FILLERS (16) processes filling blocks FILLS (500) times each with the values
#            remembered, as `twsnip fill` does, beside EDITORS (4) processes editing the blocks:
#            fills per second and the latencies of a fill, on the Unix socket and on 127.0.0.1;
#            the run fails on a lost write or on any error but a reported write conflict (3197)
# Figures of processes are medians of RUNS (7) runs after a warm-up; tw_bench_team's are medians
# of its repetitions. The cluster runs with fsync off, as the tests' cluster does: the figures
# say what the engine and the protocol cost, not what the disk does.
#
#   scripts/bench-team.sh [BUILD_DIR] [list|connect|load|all]
#
# BUILD_DIR defaults to build/bench, configured in release mode when it is new; only the
# programs needed are built. USERS="alice bob" runs the load's processes as those server users in
# turn (roles made on the private cluster when missing), instead of the cluster's superuser.
# Exit status: 0 measured, 1 a command failed or gave a wrong result, 2 bad usage.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/lib/runtime-dir.sh"
build=${1:-$here/build/bench}
what=${2:-all}
blocks=${BLOCKS:-100000}
runs=${RUNS:-7}
fillers=${FILLERS:-16}
editors=${EDITORS:-4}
fills=${FILLS:-500}
case $what in list | connect | load | all) ;; *)
    echo "usage: scripts/bench-team.sh [BUILD_DIR] [list|connect|load|all]" >&2
    exit 2
    ;;
esac

# The server's own psql: Debian's /usr/bin/psql is a Perl wrapper that costs a few hundred
# milliseconds a start, which would be timed as psql's.
pg_bin=${TW_PG_BIN:-/usr/lib/postgresql/15/bin}
psql=$pg_bin/psql
[[ -x $psql ]] || psql=$(command -v psql) || {
    echo "bench-team.sh: psql is missing (the Debian package postgresql-client)" >&2
    exit 1
}
have_sqlite3=1
command -v sqlite3 >/dev/null || have_sqlite3=

if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target tw_bench_team tw_team_bench_tool -- -j2 >/dev/null
bench=$build/bench/tw_bench_team
tool=$build/bench/tw_team_bench_tool

scratch=$(mktemp -d)
cluster=$scratch/cluster
cleanup() {
    "$here/scripts/lib/private-postgres.sh" stop "$cluster" >/dev/null 2>&1 || true
    rm -rf "$scratch"
    tw_runtime_dir_cleanup
}
trap cleanup EXIT
"$here/scripts/lib/private-postgres.sh" start "$cluster" >/dev/null
# TW_PG_SOCKET_DIR, TW_PG_HOST, TW_PG_PORT, TW_PG_ROLE
while IFS='=' read -r name value; do
    case $name in TW_PG_*) printf -v "$name" '%s' "$value" ;; esac
done <"$cluster/env"
socket_uri() { echo "postgresql:///$1?host=$TW_PG_SOCKET_DIR&port=$TW_PG_PORT&user=${2:-$TW_PG_ROLE}"; }
tcp_uri() { echo "postgresql://${2:-$TW_PG_ROLE}@127.0.0.1:$TW_PG_PORT/$1"; }
sql() { "$psql" -X -q -A -t -v ON_ERROR_STOP=1 -h "$TW_PG_SOCKET_DIR" -p "$TW_PG_PORT" -U "$TW_PG_ROLE" "$@"; }

now() { date +%s%N; }

# median_ms FILE: the median of the nanosecond figures in FILE, in milliseconds.
median_ms() {
    sort -n "$1" | awk '{ v[NR] = $1 } END {
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.1f", m / 1e6 }'
}

# timed NAME COMMAND...: COMMAND once to warm up, then RUNS times, its output discarded; prints
# the median in milliseconds. A failing run stops the script.
timed() {
    local name=$1
    shift
    : >"$scratch/$name.times"
    for ((i = 0; i <= runs; i++)); do
        local start end
        start=$(now)
        if ! "$@" >/dev/null 2>"$scratch/$name.err"; then
            echo "bench-team.sh: $name failed: $*" >&2
            sed 's/^/    /' "$scratch/$name.err" >&2
            exit 1
        fi
        end=$(now)
        ((i == 0)) || echo $((end - start)) >>"$scratch/$name.times"
    done
    median_ms "$scratch/$name.times"
}

# bench_figures ARGS...: tw_bench_team's medians (milliseconds) as lines "NAME FIGURE"; a
# benchmark that failed stops the script with its message.
bench_figures() {
    if ! "$bench" "$@" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_min_time=0.5 --benchmark_format=csv >"$scratch/bench.csv" \
        2>"$scratch/bench.err"; then
        sed 's/^/    /' "$scratch/bench.err" >&2
        exit 1
    fi
    if grep -q ',true,' "$scratch/bench.csv"; then
        echo "bench-team.sh: tw_bench_team $*:" >&2
        grep ',true,' "$scratch/bench.csv" | sed 's/^/    /' >&2
        exit 1
    fi
    awk -F, '/_median"?,/ { gsub(/"/, "", $1); sub(/(\/real_time)?_median$/, "", $1); print $1, $3 }' \
        "$scratch/bench.csv"
}

figure() { awk -v n="$2" '$1 == n { printf "%.1f", $2 }' "$1"; }

row() { printf '  %-68s %9s\n' "$1" "$2"; }

bench_list() {
    local folder=$scratch/list/ team
    team=$(socket_uri twlist)
    echo "Making the libraries of $blocks blocks ..."
    "$tool" library "$folder" "$blocks"
    "$tool" library "$team" "$blocks"
    # The list's query as the server runs it: the record source in the server's own spelling.
    local query='select * from codeblocks where env=1'
    local narrow='select "id code", description from codeblocks where env=1'
    local listed in_folder
    listed=$("$tool" list "$team" | wc -l)
    in_folder=$("$tool" list "$folder" | wc -l)
    if [[ $listed != "$(sql -d twlist -c "select count(*) from codeblocks where env=1")" ||
        $in_folder != "$listed" ]]; then
        echo "bench-team.sh: the list shows $listed blocks of the team library and $in_folder" \
            "of the folder library" >&2
        exit 1
    fi
    bench_figures --list=team_socket="$team" --list=folder="$folder" >"$scratch/list.figures"

    echo
    echo "== Insert Code list: $blocks blocks ($listed listed); milliseconds, medians"
    row "team library, Unix socket: the list on an open database" \
        "$(figure "$scratch/list.figures" InsertCodeList/team_socket)"
    row "  a process: connect, list, print key and description" \
        "$(timed team_list "$tool" list "$team")"
    row "  psql: the list's query ($query)" \
        "$(timed psql_all sql -d twlist -c "$query")"
    row "  psql: ids and descriptions only" "$(timed psql_narrow sql -d twlist -c "$narrow")"
    row "folder library: the list on an open database" \
        "$(figure "$scratch/list.figures" InsertCodeList/folder)"
    row "  a process: open, list, print key and description" \
        "$(timed folder_list "$tool" list "$folder")"
    if [[ -n $have_sqlite3 ]]; then
        row "  sqlite3: ids and descriptions only" "$(timed sqlite3_narrow sqlite3 -readonly \
            "$folder/twsnip32.mdb" 'select [id code], description from [codeblocks] where [env]=1')"
    else
        echo "  sqlite3: not installed here, so not measured (the Debian package sqlite3)"
    fi
}

bench_connect() {
    local folder=$scratch/starter/
    "$tool" starter "$folder"
    "$tool" starter "$(socket_uri twstarter)"
    bench_figures --connect=team_socket="$(socket_uri twstarter)" \
        --connect=team_tcp="$(tcp_uri twstarter)" --connect=folder="$folder" \
        >"$scratch/connect.figures"
    echo
    echo "== The add-in's connection to the starter library; milliseconds, medians"
    printf '  %-36s %12s %12s %12s\n' "" "team socket" "team tcp" "folder"
    local kind
    for kind in OpenConnection OpenAndFirstList; do
        printf '  %-36s %12s %12s %12s\n' \
            "$([[ $kind == OpenConnection ]] && echo "check, then open" ||
                echo "check, open, first Insert Code list")" \
            "$(figure "$scratch/connect.figures" "$kind/team_socket")" \
            "$(figure "$scratch/connect.figures" "$kind/team_tcp")" \
            "$(figure "$scratch/connect.figures" "$kind/folder")"
    done
}

# load_run NAME URI-MAKER: a fresh load library, then the load through URIs made by URI-MAKER
# (socket_uri or tcp_uri) for each user.
load_run() {
    local name=$1 make=$2 users=() uris=() user
    "$tool" load-library "$("$make" "$name")"
    read -r -a users <<<"${USERS:-}"
    for user in "${users[@]}"; do
        sql -d "$name" -c "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO \"$user\"" >/dev/null
        uris+=("$("$make" "$name" "$user")")
    done
    ((${#uris[@]})) || uris=("$("$make" "$name")")
    "$tool" load --fillers "$fillers" --editors "$editors" --fills "$fills" "${uris[@]}"
}

bench_load() {
    local user
    for user in ${USERS:-}; do
        sql -d postgres -c "SELECT 1 FROM pg_roles WHERE rolname = '$user'" | grep -q 1 ||
            sql -d postgres -c "CREATE ROLE \"$user\" LOGIN" >/dev/null
    done
    local socket tcp
    socket=$(load_run twload_socket socket_uri)
    tcp=$(load_run twload_tcp tcp_uri)
    echo
    echo "== Load: $fillers processes x $fills fills (values remembered) beside $editors" \
        "editing processes${USERS:+, as users $USERS}"
    printf '  %-36s %12s %12s\n' "" "Unix socket" "127.0.0.1"
    local key label
    for key in fills_per_s saved_per_s p50_ms p95_ms conflicts edits edit_conflicts; do
        case $key in
        fills_per_s) label="fills per second" ;;
        saved_per_s) label="fills saved per second" ;;
        p50_ms) label="latency of a fill, median (ms)" ;;
        p95_ms) label="latency of a fill, p95 (ms)" ;;
        conflicts) label="fills refused: write conflict (3197)" ;;
        edits) label="edits saved" ;;
        edit_conflicts) label="edits refused: write conflict (3197)" ;;
        esac
        printf '  %-36s %12s %12s\n' "$label" \
            "$(awk -v k="$key" '{ for (i = 1; i < NF; i++) if ($i == k) print $(i + 1) }' <<<"$socket")" \
            "$(awk -v k="$key" '{ for (i = 1; i < NF; i++) if ($i == k) print $(i + 1) }' <<<"$tcp")"
    done
    echo "  no saved write lost; no error but write conflicts"
}

case $what in
list) bench_list ;;
connect) bench_connect ;;
load) bench_load ;;
all)
    bench_list
    bench_connect
    bench_load
    ;;
esac
