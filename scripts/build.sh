#!/usr/bin/env bash
# build.sh <build-dir> [--target NAME]... [cmake options...]: configures (once) and builds the
# project, or only the targets named (with what they depend on and their post-build steps).
# ccache, where it is installed, keeps a rebuild of unchanged files cheap.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
targets=()
while [[ $# -ge 2 && $1 == --target ]]; do
    targets+=(--target "$2")
    shift 2
done
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S "$here" -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
