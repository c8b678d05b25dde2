#!/usr/bin/env bash
# The file list window as a user meets it, read over the accessibility bus
# (scripts/check-list.py holds the checks): a checksum list of 12 files, one
# corrupted and one missing, checked with `quorbix --check SHA256SUMS`, its
# verdicts read from the table's cells and its "保存为…" output given to
# `sha256sum -c`; then files dragged from a real drag source (a GTK window)
# onto the main window with the pointer: three open a file list, one fills
# the main window.
#   scripts/check-list.sh
# Builds Release into build/bench (BUILD_DIR overrides); QUORBIX=PATH runs a
# program built already instead.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/bench-lib.sh
. scripts/bench-lib.sh

if [ "${1:-}" != "--inside" ]; then
    scripts/install-deps.sh openbox at-spi2-core dbus gir1.2-atspi-2.0 gir1.2-gtk-3.0 python3-gi \
        xdotool
    if [ -n "${QUORBIX:-}" ]; then
        quorbix=$(realpath "$QUORBIX")
    else
        quorbix=$(build_quorbix "${BUILD_DIR:-build/bench}")
    fi
    exec xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- "$0" --inside "$quorbix"
fi

quorbix=$2
start_desktop
export LANGUAGE=zh_CN
"$python" scripts/check-list.py --quorbix "$quorbix" --work "$work"
