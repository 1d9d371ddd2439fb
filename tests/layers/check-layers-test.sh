#!/usr/bin/env bash
# The layer check on small trees laid out under the real docs/ARCHITECTURE.md: each case adds one
# include and expects the check's verdict.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
check="$root/scripts/check-layers.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
# case NAME EXPECTED-STATUS FILE INCLUDE
case_() {
    local name=$1 expected=$2 file=$3 include=$4 status=0
    rm -rf "$scratch/tree"
    mkdir -p "$scratch/tree/docs"
    cp "$root/docs/ARCHITECTURE.md" "$scratch/tree/docs/"
    for folder in platform/runtime platform/dialogs lib data addin insert editor dialogs main host; do
        mkdir -p "$scratch/tree/$folder"
    done
    mkdir -p "$(dirname "$scratch/tree/$file")"
    printf '#include "%s"\n' "$include" >"$scratch/tree/$file"
    "$check" "$scratch/tree" >/dev/null 2>"$scratch/err" || status=$?
    if [[ $status != "$expected" ]]; then
        echo "FAIL $name: status $status, expected $expected"; cat "$scratch/err"
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

case_ "a folder includes a lower level"        0 insert/a.cpp data/CodeBlock.h
case_ "a folder includes itself"               0 insert/a.cpp insert/b.h
case_ "the platform includes the system"       1 platform/dialogs/a.h lib/CenterForm.h
case_ "a lower level includes a higher one"    1 addin/a.cpp insert/frmPars.h
case_ "peers of one level"                     1 insert/a.cpp editor/frmCodeBlocks.h
case_ "peers inside the platform"              1 platform/runtime/a.cpp platform/dialogs/Form.h
case_ "the host includes the add-in"           1 host/ide/a.cpp addin/twSnip.h
case_ "the add-in includes the host"           1 main/a.cpp host/IdeProgram.h
case_ "the one edge the document allows"       0 host/main.cpp main/AddinModule.h
case_ "the allowed edge from another file"     1 host/other.cpp main/AddinModule.h
case_ "a folder without a layer"               1 tools/a.cpp data/CodeBlock.h
case_ "a nested library includes its parent"   0 platform/automation/dbus/a.cpp platform/automation/Dispatch.h
case_ "a folder includes its nested library"   1 platform/automation/a.cpp platform/automation/dbus/WireVariant.h
((failures == 0))
