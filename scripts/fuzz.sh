#!/usr/bin/env bash
# fuzz.sh TARGET SECONDS [libFuzzer options...]: builds one fuzz target (clang, libFuzzer, address
# and undefined-behaviour sanitizers) in build/fuzz and runs it for SECONDS on its seed corpus.
# Inputs that break the target go to fuzz/findings/TARGET/, where the test suite replays them;
# new coverage the run finds collects in build/fuzz/corpus/TARGET and is used by the next run.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
source "$here/scripts/lib/runtime-dir.sh"

targets=$(cd fuzz/corpus && ls)
if [[ $# -lt 2 || ! $2 =~ ^[0-9]+$ || ! -d fuzz/corpus/${1:-none} ]]; then
    echo "usage: $0 TARGET SECONDS [libFuzzer options...]" >&2
    echo "targets: $(echo $targets)" >&2
    exit 2
fi
target=$1
seconds=$2
shift 2

"$here/scripts/setup-deps.sh"

build=build/fuzz
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTW_FUZZ=ON -DTW_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" --target "fuzz_$target" -j "$(nproc)"

work=$build/corpus/$target
findings=fuzz/findings/$target
mkdir -p "$work" "$findings"
dict=()
if [[ -f fuzz/dict/$target.dict ]]; then dict=(-dict="fuzz/dict/$target.dict"); fi
before=$(ls -A "$findings")

echo "== fuzzing $target for $seconds s; findings go to $findings/"
status=0
QT_QPA_PLATFORM=offscreen \
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$findings/" "${dict[@]}" "$@" "$work" "fuzz/corpus/$target" || status=$?

new=$(comm -13 <(echo "$before" | sort) <(ls -A "$findings" | sort))
echo "== corpus of this machine: $work ($(ls "$work" | wc -l) inputs)"
if [[ -n $new ]]; then
    echo "== new findings in $findings/ (replayed by the test fuzz_replay.$target):"
    echo "$new" | sed 's/^/   /'
    echo "   see one again: $build/fuzz/fuzz_$target $findings/<file>"
    exit 1
fi
echo "== no findings"
exit "$status"
