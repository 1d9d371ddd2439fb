#!/usr/bin/env bash
# scripts/team-server.sh from nothing: start makes and starts the server in the user's data
# folder and prints the URI (and, without the add-in's program, the command that creates the
# library), status prints it too, stop stops it, and a second start uses the server made before.
set -euo pipefail

script=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/team-server.sh
home=$(mktemp -d /tmp/twteam.XXXXXX)
# As root the server runs as an unprivileged user, which must reach the folder.
chmod 0755 "$home"
export HOME=$home
unset XDG_DATA_HOME
export TW_TWSNIPVAULT32=$home/no-such-program
cleanup() {
    "$script" stop >/dev/null 2>&1 || true
    rm -rf -- "$home"
}
trap cleanup EXIT

failures=0
expect() { # expect WHAT GOT WANTED
    if [[ $2 != "$3" ]]; then
        printf 'FAIL %s\n  got:    %s\n  wanted: %s\n' "$1" "$2" "$3" >&2
        failures=$((failures + 1))
    fi
}

socket=$home/.local/share/tarrowind-snipvault/team-server/socket
uri="postgresql:///snipvault?host=$socket"

set +e
status=$("$script" status 2>&1)
code=$?
set -e
expect "status before start exits 3" "$code" 3
expect "status before start" "$status" "team-server: not running (start it with: $script start)"

out=$("$script" start 2>&1)
expect "start makes the server" "$(grep -c 'making the server' <<<"$out")" 1
expect "start says how to create the library" "$(grep -c "twsnipvault32 --create-library '$uri'" <<<"$out")" 1
expect "start prints the URI" "$(tail -n 1 <<<"$out")" "team-server: running; the library: $uri"
expect "status" "$("$script" status)" "team-server: running; the library: $uri"
[[ -S $socket/.s.PGSQL.5432 ]] || { echo "FAIL no socket in $socket" >&2; failures=$((failures + 1)); }
bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V -r | head -n 1)
expect "the user connects as themselves" \
    "$("$bin/psql" -X -h "$socket" -d postgres -tA -c 'SELECT current_user')" "$(id -un)"

expect "stop" "$("$script" stop)" "team-server: stopped"
set +e
"$script" status >/dev/null 2>&1
code=$?
set -e
expect "status after stop exits 3" "$code" 3

out=$("$script" start 2>&1)
expect "a second start keeps the server" "$(grep -c 'making the server' <<<"$out")" 0
expect "a second start prints the URI" "$(tail -n 1 <<<"$out")" "team-server: running; the library: $uri"
expect "start twice" "$("$script" start 2>&1 | head -n 1)" "team-server: already running"

if ((failures > 0)); then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "team-server: all cases passed"
