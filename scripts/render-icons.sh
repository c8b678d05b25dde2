#!/usr/bin/env bash
# Renders the checked-in PNG icons from packaging/icons/quorbix.svg.
# Run it after every change of the SVG; the build itself needs no SVG renderer.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
icons="$here/packaging/icons"
# Only the renderer: nothing is built here.
"$here/scripts/install-deps.sh" --only librsvg2-bin
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" "$icons/quorbix.svg" -o "$icons/quorbix-$size.png"
done
echo "render-icons: wrote $icons/quorbix-{16,22,24,32,48,64,128,256}.png"
