#!/usr/bin/env bash
# private-postgres.sh start|stop|env STATE-DIR: a PostgreSQL cluster of a test run's own.
#
# start: initdb into a new temporary folder, then a server that listens on a Unix socket in a
#        folder of its own and on 127.0.0.1 on a free port, trusting local connections (the test
#        roles need no passwords). The server refuses to run as root: as root it runs as an
#        unprivileged user (TW_PG_USER, default "nobody"). Writes STATE-DIR/env, lines of
#        NAME=value that the tests read (TW_PG_SOCKET_DIR, TW_PG_HOST, TW_PG_PORT, TW_PG_ROLE).
#        A cluster that a crashed run left behind for STATE-DIR is stopped first.
# stop:  stops the server of STATE-DIR and removes its folder; harmless when none runs.
# env:   prints STATE-DIR/env.
# halt, resume, restart: stop the server of STATE-DIR keeping its data, start it again on the
#        same socket and port, or both (for the tests of a server that goes away and comes back).
set -euo pipefail

bin=${TW_PG_BIN:-/usr/lib/postgresql/15/bin}
command=${1:?usage: private-postgres.sh start|stop|env|halt|resume|restart STATE-DIR}
state=${2:?usage: private-postgres.sh start|stop|env|halt|resume|restart STATE-DIR}
state=$(realpath -m -- "$state")
envfile=$state/env
# The server's user may not enter the caller's folder (a build tree in root's home).
cd /

as_server() {
    if [[ $(id -u) -eq 0 ]]; then
        local user=${TW_PG_USER:-nobody}
        local group
        group=$(id -gn "$user")
        setpriv --reuid="$user" --regid="$group" --clear-groups -- "$@"
    else
        "$@"
    fi
}

value_of() { sed -n "s/^$1=//p" "$envfile"; }

stop() {
    [[ -f $envfile ]] || return 0
    local base
    base=$(value_of TW_PG_BASE)
    if [[ -n $base && -d $base/data ]]; then
        as_server "$bin/pg_ctl" stop -D "$base/data" -m fast -w -t 30 >/dev/null 2>&1 ||
            as_server "$bin/pg_ctl" stop -D "$base/data" -m immediate -w -t 30 >/dev/null 2>&1 || true
    fi
    [[ -n $base && $base == */twpg.* ]] && rm -rf -- "$base"
    rm -f -- "$envfile"
}

server_start() {
    as_server "$bin/pg_ctl" start -D "$1/data" -w -t 60 -l "$1/server.log" \
        -o "-p $2 -k $1/socket -c listen_addresses=127.0.0.1 -c fsync=off \
            -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
        >/dev/null 2>&1
}

halt() {
    as_server "$bin/pg_ctl" stop -D "$(value_of TW_PG_BASE)/data" -m fast -w -t 60 >/dev/null
}

resume() {
    local base
    base=$(value_of TW_PG_BASE)
    server_start "$base" "$(value_of TW_PG_PORT)" || {
        echo "private-postgres: the server did not start again; its log:" >&2
        cat "$base/server.log" >&2 || true
        exit 1
    }
}

free_port() {
    local port
    for _ in $(seq 1 50); do
        port=$((20000 + RANDOM % 40000))
        # Nothing answers there: the port is free (a race with another starter is caught below).
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            echo "$port"
            return 0
        fi
    done
    echo "private-postgres: no free port found on 127.0.0.1" >&2
    return 1
}

start() {
    [[ -x $bin/initdb ]] || {
        echo "private-postgres: $bin/initdb not found; run scripts/setup-deps.sh" >&2
        exit 1
    }
    mkdir -p "$state"
    stop
    # A short path: the socket's full name must stay within 107 bytes.
    local base
    base=$(mktemp -d /tmp/twpg.XXXXXX)
    mkdir "$base/socket"
    if [[ $(id -u) -eq 0 ]]; then
        chown -R "${TW_PG_USER:-nobody}" "$base"
    fi
    chmod 0755 "$base" "$base/socket"
    printf 'TW_PG_BASE=%s\n' "$base" >"$envfile"
    if ! as_server "$bin/initdb" -D "$base/data" -U postgres --auth=trust --encoding=UTF8 \
        --locale=C.UTF-8 --no-sync --no-instructions >"$base/initdb.log" 2>&1; then
        cat "$base/initdb.log" >&2
        stop
        exit 1
    fi
    local port started=
    for _ in 1 2 3 4 5; do
        port=$(free_port)
        if server_start "$base" "$port"; then
            started=1
            break
        fi
        grep -q "could not bind\|could not create listen socket\|already in use" \
            "$base/server.log" 2>/dev/null || break
    done
    if [[ -z $started ]]; then
        echo "private-postgres: the server did not start; its log:" >&2
        cat "$base/server.log" >&2 || true
        stop
        exit 1
    fi
    {
        printf 'TW_PG_BASE=%s\n' "$base"
        printf 'TW_PG_SOCKET_DIR=%s\n' "$base/socket"
        printf 'TW_PG_HOST=127.0.0.1\n'
        printf 'TW_PG_PORT=%s\n' "$port"
        printf 'TW_PG_ROLE=postgres\n'
    } >"$envfile"
    chmod 0644 "$envfile"
    echo "private-postgres: listening on $base/socket and 127.0.0.1:$port"
}

case $command in
start) start ;;
stop) stop ;;
env) cat "$envfile" ;;
halt) halt ;;
resume) resume ;;
restart)
    halt
    resume
    ;;
*)
    echo "usage: private-postgres.sh start|stop|env|halt|resume|restart STATE-DIR" >&2
    exit 2
    ;;
esac
