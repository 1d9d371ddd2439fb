#!/usr/bin/env bash
# Sets up the machine, builds, and starts the add-in executable.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup-deps.sh"
"$here/scripts/build.sh" "$here/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo
exec "$here/build/release/main/twsnipvault32" "$@"
