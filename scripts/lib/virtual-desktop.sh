# shellcheck shell=bash
# Sourced by the scripts that run the programs on a desktop of their own: a virtual X server on
# a free display and a session bus, which starts the add-in from the service files in
# $XDG_DATA_HOME. The caller keeps an array `pids` of what it kills on exit, and a `fail`
# function that reports and exits.
tw_start_virtual_desktop() {
    local n=90
    while [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
    export DISPLAY=:$n
    Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start"
    local bus
    bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || fail "no session bus"
    DBUS_SESSION_BUS_ADDRESS=$(head -1 <<<"$bus")
    export DBUS_SESSION_BUS_ADDRESS
    pids+=("$(tail -1 <<<"$bus")")
}
