#!/usr/bin/env bash
# Runs the installed programs as a user would, on a virtual X server and a session bus of its
# own: registers the add-in, opens the IDE on the sample project (the add-in runs in its own
# process, started by the bus), inserts a code block after the declarations and another at the
# cursor with the keyboard, saves, and checks the saved file; then kills the IDE while a dialog
# of the add-in is open and checks that the add-in's process ends within a second. Screenshots
# of the IDE, each dialog and the result go into the folder given, with report.md: each step,
# whether it passed, and its screenshots.
#
#   scripts/e2e-screens.sh <build-dir> <screenshot-folder>
#
# Exit status 0 when every step passed, 1 when one failed (the report says which, and why).
set -euo pipefail
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/lib/virtual-desktop.sh
source "$here/scripts/lib/virtual-desktop.sh"
addin="$build/main/twsnipvault32"
ide="$build/host/twsnip-ide"

work=$(mktemp -d)
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" TMPDIR="$work/tmp"
unset WINDIR TEMP TMP QT_QPA_PLATFORM
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$TMPDIR" "$work/project"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# The report: a line per step with its outcome and screenshots. A step ends when the next one
# begins; one that fails, or that the script leaves through an error, is marked failed.
report="$out/report.md"
rm -f "$report" "$out"/[0-9][0-9]-*.png "$out/failure.png" "$out/ide.log"
results=()
step_name=
step_shots=()
reported=
step() {
    end_step pass
    step_name=$1
    step_shots=()
    echo "e2e: $1"
}
end_step() {
    [[ -n $step_name ]] || return 0
    local files=() f
    for f in "${step_shots[@]}"; do files+=("[$f]($f)"); done
    results+=("| $step_name | $1 | ${files[*]:-} |")
    step_name=
}
write_report() {
    local verdict=$1 line f
    {
        echo "# Tarrowind Snipvault: the add-in's roads, end to end"
        echo
        echo "$(date '+%Y-%m-%d %H:%M'), build $build, on a virtual X server: **$verdict**"
        echo
        echo "| Step | Result | Screenshots |"
        echo "|---|---|---|"
        for line in "${results[@]}"; do echo "$line"; done
        echo
        for f in "$out"/[0-9][0-9]-*.png "$out/failure.png"; do
            [[ -e $f ]] || continue
            echo "![$(basename "$f" .png)]($(basename "$f"))"
            echo
        done
    } >"$report"
    reported=1
}

pids=()
cleanup() {
    local status=$?
    if [[ -z $reported ]]; then
        end_step "FAIL: the script stopped with status $status"
        write_report "FAILED"
    fi
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "e2e: $*" >&2
    shot failure || true
    # What the IDE said, for the reader of the report.
    if [[ -s $work/ide.log ]]; then
        cp "$work/ide.log" "$out/ide.log"
        step_shots+=(ide.log)
    fi
    end_step "FAIL: $*"
    write_report "FAILED"
    exit 1
}

step "A virtual X server and a session bus of its own"
tw_start_virtual_desktop

shot() {
    import -window root "$out/$1.png"
    step_shots+=("$1.png")
}
# Waits for a window whose title is exactly $1 and gives its id.
window() {
    local id
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1) || true
        [[ -n "$id" ]] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
gone() {
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}
keys() { xdotool key --delay 80 "$@"; sleep 0.4; }
# Without a window manager nothing hands the keyboard back to the IDE after a dialog: a click
# below the last line of the code window does, and puts the cursor at the end of the code.
focus_code() { xdotool mousemove 640 620 click 1; sleep 0.4; }

# First use: a starter library, the settings pointing at it, the registration in VB.INI.
step "First use: a starter library, the settings, the registration in VB.INI and with the bus"
library="$XDG_DATA_HOME/Tarrowind Snipvault/Library"
mkdir -p "$library"
"$addin" --create-library "$library" >/dev/null
"$addin" --use-library "$library" >/dev/null
DISPLAY= "$addin" 2>"$work/register.txt"
grep -q "succesfully registerd as VB4 Addin" "$work/register.txt" || fail "no registration message"
"$addin" --regserver >/dev/null || fail "the add-in could not register its automation server"
"$ide" --load-at-startup twSnipvault32.twSnip

step "The IDE opens the sample project with the add-in loaded"
cp "$here"/samples/* "$work/project/"
form="$work/project/frmOrders.frm"
"$ide" "$work/project/Sample.vbp" >"$work/ide.log" 2>&1 &
idepid=$!
pids+=($idepid)
window ".*Snipvault IDE" >/dev/null || fail "the IDE did not open"
sleep 1
shot 01-ide

open_insert_code() {
    focus_code
    # Add-Ins menu, down to the add-in's submenu, into it: "Insert Code..." is its first line.
    keys alt+a
    keys Down Right
    [[ -n "${1:-}" ]] && shot "$1"
    keys Return
    window "Insert Code" >/dev/null || fail "the Insert Code dialog did not open"
    sleep 0.5
}

# 1. Insert after declarations: the first block, with its remembered values.
step "Insert Code, first block, Insert after declarations; saved into frmOrders.frm"
open_insert_code 02-addins-menu
shot 03-insert-code
keys Home Return
window "Code Pars" >/dev/null || fail "the parameters dialog did not open"
sleep 0.5
shot 04-code-pars
keys alt+i
gone "Code Pars" || fail "the parameters dialog stayed open"
sleep 0.5
shot 05-inserted-after-declarations
focus_code
keys ctrl+s
sleep 0.5
grep -q "Public Sub DoWork()" "$form" || fail "the block was not inserted into $form"
grep -q "On Error GoTo DoWork_Error" "$form" || fail "the placeholders were not filled in $form"

# 2. Paste at cursor: the second block, at the end of the code (where focus_code puts the cursor).
step "Insert Code, second block, Paste at cursor; saved into frmOrders.frm"
open_insert_code
keys Home Down Return
window "Code Pars" >/dev/null || fail "the parameters dialog did not open"
sleep 0.5
keys alt+p
gone "Code Pars" || fail "the parameters dialog stayed open"
sleep 1
shot 06-pasted-at-cursor
focus_code
keys ctrl+s
sleep 0.5
grep -q "Public Function GetValue() As Variant" "$form" || fail "the paste did not reach $form"

# 3. The About box, the Options dialog and the CodeBlocks editor: every line of the submenu.
step "The About box opens and closes"
focus_code
keys alt+a
keys Down Right Up Return
window "About Tarrowind Snipvault" >/dev/null || fail "the About box did not open"
sleep 0.3
shot 07-about
keys Return
gone "About Tarrowind Snipvault" || fail "the About box stayed open"
step "The Options dialog opens and closes"
focus_code
keys alt+a
keys Down Right Up Up Return
window "Options" >/dev/null || fail "the Options dialog did not open"
sleep 0.3
shot 08-options
keys Escape
gone "Options" || fail "the Options dialog stayed open"
step "The CodeBlocks editor opens and closes"
focus_code
keys alt+a
keys Down Right Down Return
window "CodeBlocks" >/dev/null || fail "the CodeBlocks editor did not open"
sleep 0.3
shot 09-codeblocks
keys alt+o
gone "CodeBlocks" || fail "the CodeBlocks editor stayed open"

# 4. The IDE killed while a dialog of the add-in is open: the add-in's process notices, closes
# its dialog and ends within a second.
step "The IDE killed with the Insert Code dialog open: the add-in's process ends within a second"
server=$(dbus-send --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:twSnipvault32.twSnip | awk '{print $2}') ||
    fail "the add-in does not run in a process of its own"
pids+=("$server")
# A process that has ended may wait a while for the bus to collect it: it counts as ended.
ended() { [[ ! -e /proc/$1/status ]] || grep -q '^State:[[:space:]]*Z' "/proc/$1/status"; }
open_insert_code
kill -9 "$idepid"
wait "$idepid" 2>/dev/null || true # reaped quietly: the kill is the test, not a failure
for _ in $(seq 10); do
    ended "$server" && break
    sleep 0.1
done
ended "$server" || fail "the add-in's process $server outlived the IDE by more than a second"
gone "Insert Code" || fail "the Insert Code dialog stayed on the screen"

# Every screenshot shows something: more than a handful of colours.
step "Every screenshot shows something"
for png in "$out"/0*.png; do
    colours=$(identify -format '%k' "$png")
    ((colours > 8)) || fail "$png is blank"
done
end_step pass
write_report "all steps passed"
echo "e2e: all steps passed; screenshots and report.md in $out"
