#!/usr/bin/env bash
# Renders the checked-in PNG icons from packaging/icons/quorbix.svg.
# Run it after every change of the SVG; the build itself needs no SVG renderer.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
icons="$here/packaging/icons"
command -v rsvg-convert >/dev/null || {
    echo "render-icons: rsvg-convert is missing (apt-get install librsvg2-bin)" >&2
    exit 1
}
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" "$icons/quorbix.svg" -o "$icons/quorbix-$size.png"
done
echo "render-icons: wrote $icons/quorbix-{16,22,24,32,48,64,128,256}.png"
