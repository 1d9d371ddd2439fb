#!/usr/bin/env bash
# Renders the PNG sizes of the icon from its SVG (rsvg-convert, from librsvg2-bin). The PNGs are
# committed, so the build needs no SVG renderer; run this after changing the SVG.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for size in 16 24 32 48 64 128 256; do
    mkdir -p "$here/${size}x${size}"
    rsvg-convert -w "$size" -h "$size" "$here/org.tarrowind.Snipvault.svg" \
        -o "$here/${size}x${size}/org.tarrowind.Snipvault.png"
done
