#!/usr/bin/env bash
# team-server.sh start|stop|status: a PostgreSQL server of your own to try a team library on.
#
# start:  makes the server the first time (initdb) under
#         ${XDG_DATA_HOME:-~/.local/share}/tarrowind-snipvault/team-server, starts it listening on
#         a Unix socket in that folder only (no network), and the first time creates the library
#         (the database "snipvault", by `twsnipvault32 --create-library URI`) and its roles
#         (scripts/team-roles.sql). Prints the URI to give the add-in.
# stop:   stops the server; the library stays for the next start.
# status: says whether the server runs and prints the URI; exits 3 when it does not run.
#
# You connect as yourself (peer authentication: the server's role of your user name, which the
# server was made with); nobody needs a password. As root the server runs as an unprivileged user
# (TW_PG_USER, default "nobody"), since PostgreSQL refuses to run as root.
# TW_PG_BIN names PostgreSQL's programs' folder; TW_TWSNIPVAULT32 the add-in's program.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
command=${1:-}
data_home=${XDG_DATA_HOME:-$HOME/.local/share}
base=$data_home/tarrowind-snipvault/team-server
cluster=$base/data
socket=$base/socket
log=$base/server.log
database=snipvault
role=$(id -un)

find_bin() {
    if [[ -n ${TW_PG_BIN:-} ]]; then
        echo "$TW_PG_BIN"
        return
    fi
    local dir
    for dir in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
        [[ -x $dir/initdb ]] && echo "$dir" && return
    done
    echo "team-server: PostgreSQL's server programs (initdb, pg_ctl) were not found; install the" \
        "package postgresql (Debian) or set TW_PG_BIN to their folder" >&2
    exit 1
}

uri() {
    # The socket folder as a query value: every byte but the safe ones percent-encoded.
    local encoded='' c i LC_ALL=C
    for ((i = 0; i < ${#socket}; i++)); do
        c=${socket:i:1}
        case $c in
        [a-zA-Z0-9/._~-]) encoded+=$c ;;
        *) encoded+=$(printf '%%%02X' "'$c") ;;
        esac
    done
    echo "postgresql:///$database?host=$encoded"
}

server_user() { echo "${TW_PG_USER:-nobody}"; }

as_server() {
    if [[ $(id -u) -eq 0 ]]; then
        local user group
        user=$(server_user)
        group=$(id -gn "$user")
        (cd / && setpriv --reuid="$user" --regid="$group" --clear-groups -- "$@")
    else
        (cd / && "$@")
    fi
}

running() {
    [[ -f $cluster/PG_VERSION ]] && as_server "$bin/pg_ctl" status -D "$cluster" >/dev/null 2>&1
}

sql() {
    "$bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$socket" -U "$role" "$@"
}

make_cluster() {
    mkdir -p "$base"
    mkdir -p "$socket"
    chmod 0700 "$base"
    chmod 0755 "$socket"
    if [[ $(id -u) -eq 0 ]]; then
        chown -R "$(server_user)" "$base"
        if ! setpriv --reuid="$(server_user)" --regid="$(id -gn "$(server_user)")" \
            --clear-groups -- test -w "$base"; then
            echo "team-server: the server's user $(server_user) cannot reach $base; set" \
                "XDG_DATA_HOME to a folder it can enter, or run as an ordinary user" >&2
            exit 1
        fi
    fi
    echo "team-server: making the server in $cluster"
    if ! as_server "$bin/initdb" -D "$cluster" -U "$role" --auth-local=peer \
        --auth-host=reject --encoding=UTF8 --locale=C.UTF-8 --no-instructions \
        >"$base/initdb.log" 2>&1; then
        cat "$base/initdb.log" >&2
        rm -rf -- "$cluster"
        exit 1
    fi
}

create_library() {
    local program=${TW_TWSNIPVAULT32:-$(command -v twsnipvault32 || true)}
    local made=
    if [[ -n $program && -x $program ]]; then
        echo "team-server: creating the library $(uri)"
        if "$program" --create-library "$(uri)"; then
            made=1
        fi
    fi
    if [[ -z $made ]]; then
        echo "team-server: the library was not created here; create it with" >&2
        echo "    twsnipvault32 --create-library '$(uri)'" >&2
        echo "then give it its roles with" >&2
        echo "    psql -h '$socket' -d $database -f '$here/team-roles.sql'" >&2
        return 0
    fi
    sql -d "$database" -f "$here/team-roles.sql"
    echo "team-server: roles snipvault_readers and snipvault_editors made; give one to a user" \
        "with: psql -h '$socket' -d $database -c 'CREATE ROLE NAME LOGIN IN ROLE snipvault_readers'"
}

start() {
    if [[ ${#socket} -gt 90 ]]; then
        echo "team-server: the socket folder $socket is too long a path for a Unix socket; set" \
            "XDG_DATA_HOME to a shorter folder" >&2
        exit 1
    fi
    [[ -f $cluster/PG_VERSION ]] || make_cluster
    if running; then
        echo "team-server: already running"
    else
        if ! as_server "$bin/pg_ctl" start -D "$cluster" -w -t 60 -l "$log" \
            -o "-k $socket -c listen_addresses=''" >/dev/null; then
            echo "team-server: the server did not start; its log ($log):" >&2
            tail -n 20 "$log" >&2 || true
            exit 1
        fi
    fi
    local exists
    exists=$(echo "SELECT count(*) FROM pg_database WHERE datname = :'name'" |
        sql -d postgres -tA -v name="$database")
    [[ $exists == 1 ]] || create_library
    echo "team-server: running; the library: $(uri)"
}

stop() {
    if running; then
        as_server "$bin/pg_ctl" stop -D "$cluster" -m fast -w -t 60 >/dev/null
        echo "team-server: stopped"
    else
        echo "team-server: not running"
    fi
}

status() {
    if running; then
        echo "team-server: running; the library: $(uri)"
    else
        echo "team-server: not running (start it with: $0 start)"
        exit 3
    fi
}

case $command in
start | stop | status)
    bin=$(find_bin)
    $command
    ;;
*)
    echo "usage: team-server.sh start|stop|status" >&2
    exit 2
    ;;
esac
