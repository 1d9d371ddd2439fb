#!/usr/bin/env bash
# Builds the benchmarks in release mode and prints their figures.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/lib/runtime-dir.sh"
"$here/scripts/setup-deps.sh"
"$here/scripts/build.sh" "$here/build/bench" -DCMAKE_BUILD_TYPE=Release
for b in "$here"/build/bench/bench/tw_bench_*; do
    [[ -x $b ]] || continue
    echo "== $(basename "$b")"
    QT_QPA_PLATFORM=offscreen "$b" --benchmark_min_time=0.2
done
# twsnip against the sqlite3 program and its import target (not a Google Benchmark program).
"$here/bench/twsnip.sh" "$here/build/bench"
