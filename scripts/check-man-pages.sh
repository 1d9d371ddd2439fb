#!/usr/bin/env bash
# Fails when a manual page does not render cleanly: groff formats each page with every warning
# on (-ww), typeset and for a terminal, and any warning or error, or a page without the sections
# a reader looks for, fails it.
# Usage: scripts/check-man-pages.sh PAGE...   (default: docs/man/*.[1-8] of the source tree)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
if (($# == 0)); then
    set -- "$root"/docs/man/*.[1-8]
fi
command -v groff >/dev/null || {
    echo "check-man-pages: groff is not installed (scripts/setup-deps.sh installs groff-base)" >&2
    exit 2
}

failures=0
for page in "$@"; do
    if [[ ! -f $page ]]; then
        echo "FAIL $page: no such file"
        failures=$((failures + 1))
        continue
    fi
    # groff exits 0 on warnings: what it says on standard error is the verdict. Typeset, and on
    # an 80-column terminal as man(1) lays it out, where a long word may not fit a line.
    status=0
    typeset=$(LC_ALL=C.UTF-8 groff -man -ww -z -K utf8 "$page" 2>&1 >/dev/null) || status=$?
    terminal=$(LC_ALL=C.UTF-8 groff -man -ww -z -K utf8 -Tutf8 -rLL=78n "$page" 2>&1 \
        >/dev/null) || status=$?
    messages=$(printf '%s\n%s\n' "$typeset" "$terminal" | sed '/^$/d')
    missing=()
    for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" "SEE ALSO"; do
        grep -Eq "^\.SH +\"?$section\"?\$" "$page" || missing+=("$section")
    done
    if ((status != 0)) || [[ -n $messages ]] || ((${#missing[@]})); then
        echo "FAIL $page"
        [[ -z $messages ]] || printf '%s\n' "$messages" | sed 's/^/    /'
        ((status == 0)) || echo "    groff exited with status $status"
        ((${#missing[@]} == 0)) || echo "    missing sections: ${missing[*]}"
        failures=$((failures + 1))
    else
        echo "ok   $page"
    fi
done
((failures == 0)) || { echo "$failures of $# pages failed" >&2; exit 1; }
