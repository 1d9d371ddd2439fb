#!/usr/bin/env bash
# Opens the IDE on the user's own copy of the sample project, made on first use.
#
#   host/run-ide.sh [path/to/twsnip-ide]
#
# Without an argument: twsnip-ide from PATH, else the build tree's build/host/twsnip-ide. The
# copy lives in ${XDG_DATA_HOME:-~/.local/share}/Tarrowind Snipvault/Sample, so the code blocks a
# user inserts and saves never touch the source tree. Without a session bus it starts one for
# the IDE (the add-in runs in its own process, started by the bus). Without a display,
# twsnip-ide says how to run it (under Xvfb, for example) and exits with status 3.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/lib/runtime-dir.sh"
ide="${1:-}"
if [[ -z "$ide" ]]; then
    if command -v twsnip-ide >/dev/null 2>&1; then
        ide="$(command -v twsnip-ide)"
    else
        ide="$root/build/host/twsnip-ide"
    fi
fi
if [[ ! -x "$ide" ]]; then
    echo "run-ide.sh: $ide does not exist; build the project first." >&2
    exit 2
fi

samples="$root/samples"
# An installed IDE has the samples in its data folder, as platform/system/DataFilePath finds it.
[[ -d "$samples" ]] || samples="$(dirname "$ide")/../share/tarrowind-snipvault/samples"
project="${XDG_DATA_HOME:-$HOME/.local/share}/Tarrowind Snipvault/Sample"
if [[ ! -e "$project/Sample.vbp" ]]; then
    mkdir -p "$project"
    cp "$samples"/*.vbp "$samples"/*.bas "$samples"/*.cls "$samples"/*.frm "$project/"
    echo "run-ide.sh: copied the sample project to $project"
fi
# The add-in runs in its own process, which the session bus starts; without a session bus the
# IDE gets one of its own for as long as it runs.
runtime="${XDG_RUNTIME_DIR:-/run/user/$(id -u)}"
# Not exec: a runtime folder of this script's own goes when the IDE ends.
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" && ! -S "$runtime/bus" ]]; then
    dbus-run-session -- "$ide" "$project/Sample.vbp"
else
    "$ide" "$project/Sample.vbp"
fi
