#!/usr/bin/env bash
# The manual page check on small pages: a clean page passes, and each fault that groff warns
# about, or a missing section, fails it.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
check="$root/scripts/check-man-pages.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

clean='.TH DEMO 1 "December 2026" "Tarrowind Snipvault" "User Commands"
.SH NAME
demo \- a page for the check
.SH SYNOPSIS
.B demo
.RI [ FILE ]
.SH DESCRIPTION
.B demo
does nothing.
.SH "EXIT STATUS"
.TP
.B 0
Done.
.SH SEE ALSO
.BR twsnip (1)'

failures=0
# case NAME EXPECTED-STATUS PAGE-TEXT
case_() {
    local name=$1 expected=$2 text=$3 status=0
    printf '%s\n' "$text" >"$scratch/demo.1"
    "$check" "$scratch/demo.1" >"$scratch/out" 2>&1 || status=$?
    [[ -z ${SHOW:-} ]] || sed "s/^/      /" "$scratch/out"
    if [[ $status != "$expected" ]]; then
        echo "FAIL $name: status $status, expected $expected"; cat "$scratch/out"
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

case_ clean_page 0 "$clean"
case_ undefined_macro 1 "$clean
.XY not a macro"
case_ unknown_escape 1 "${clean/does nothing./does \\qnothing.}"
case_ unknown_font 1 "${clean/does nothing./does \\f(ZZnothing.}"
case_ unbreakable_line 1 "$clean
.PP
.nh
$(printf 'x%.0s' {1..200})"
case_ too_wide_for_a_terminal 1 "$clean
.TP
.I /a/path/that/fits/on/paper/but/not/in/eighty/columns/of/a/terminal/at/all.conf
What it holds."
case_ missing_exit_status 1 "${clean/.SH \"EXIT STATUS\"/.SH RETURNS}"
case_ missing_see_also 1 "${clean/.SH SEE ALSO/.SH RELATED}"

status=0
"$check" "$scratch/absent.1" >"$scratch/out" 2>&1 || status=$?
if [[ $status != 1 ]]; then
    echo "FAIL missing_file: status $status, expected 1"; failures=$((failures + 1))
else
    echo "ok   missing_file"
fi

if ((failures)); then
    echo "$failures cases failed"
    exit 1
fi
