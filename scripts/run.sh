#!/usr/bin/env bash
# Sets up this machine, builds, gives the user a starter code block library and the add-in's
# registration on first use, and opens the IDE host on a sample project with the add-in loaded.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup-deps.sh"
"$here/scripts/build.sh" "$here/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTW_BUILD_BENCH=OFF

bin="$here/build/release"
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

exec "$here/host/run-ide.sh" "$ide"
