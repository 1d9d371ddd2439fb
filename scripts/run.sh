#!/usr/bin/env bash
# Sets up this machine, builds the programs, gives the user a starter code block library and the
# add-in's registration on first use, and opens the IDE host on a sample project with the add-in
# loaded.
#
# Without a display (neither DISPLAY nor WAYLAND_DISPLAY set) there is no IDE to open: the
# add-in's roads run on a virtual X server instead (scripts/e2e-screens.sh), and the screenshots
# and a report of every step go into build/release/first-run/. Exit status 0 when every step
# passed, 1 when one failed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/lib/runtime-dir.sh"
"$here/scripts/setup-deps.sh"

# The programs only (with the type library and help file that their builds put beside them),
# not the tests: scripts/test.sh builds those.
bin="$here/build/release"
"$here/scripts/build.sh" "$bin" \
    --target twsnipvault32 --target twsnip-ide --target twsnip --target twsnip-automation \
    --target tw_help \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTW_BUILD_BENCH=OFF
addin="$bin/main/twsnipvault32"
ide="$bin/host/twsnip-ide"

library="${XDG_DATA_HOME:-$HOME/.local/share}/Tarrowind Snipvault/Library"
if [[ ! -e "$library/twsnip32.mdb" ]]; then
    mkdir -p "$library"
    "$addin" --create-library "$library"
    "$addin" --use-library "$library"
fi

# The start routine registers the add-in in VB.INI (and says so the first time).
"$addin"
"$ide" --load-at-startup twSnipvault32.twSnip

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    out="$bin/first-run"
    echo "run.sh: no display (DISPLAY and WAYLAND_DISPLAY are unset), so no IDE to open: the"
    echo "run.sh: add-in's roads run on a virtual X server instead, with screenshots."
    status=0
    "$here/scripts/e2e-screens.sh" "$bin" "$out" || status=$?
    if ((status == 0)); then
        echo "run.sh: every step passed. The report and the screenshots are in $out/"
    else
        echo "run.sh: a step failed. The report and the screenshots are in $out/" >&2
    fi
    echo "run.sh: read $out/report.md; on a desktop, scripts/run.sh opens the IDE itself."
    exit $((status == 0 ? 0 : 1))
fi

# Not exec: a runtime folder of this script's own goes when the IDE ends.
"$here/host/run-ide.sh" "$ide"
