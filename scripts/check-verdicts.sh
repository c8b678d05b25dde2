#!/usr/bin/env bash
# The verdict marks of the real window against checksum lists and pastes
# shaped as distributions, BSDs and release tools publish them, read over the
# accessibility bus (scripts/check-verdicts.py holds the table of cases). Then
# each algorithm added to the SHA menu is checked against `openssl dgst` on a
# BIG_MB (default 1024) MiB file; BIG_MB=0 leaves that out.
#   scripts/check-verdicts.sh
# Builds Release into build/bench (BUILD_DIR overrides); QUORBIX=PATH runs a
# program built already instead.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/bench-lib.sh
. scripts/bench-lib.sh

if [ "${1:-}" != "--inside" ]; then
    scripts/install-deps.sh openbox at-spi2-core dbus gir1.2-atspi-2.0 python3-gi xclip xdotool \
        openssl
    if [ -n "${QUORBIX:-}" ]; then
        quorbix=$(realpath "$QUORBIX")
    else
        quorbix=$(build_quorbix "${BUILD_DIR:-build/bench}")
    fi
    exec xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
        "$0" --inside "$quorbix"
fi

quorbix=$2
start_desktop
export LANGUAGE=zh_CN
"$python" scripts/check-verdicts.py --quorbix "$quorbix" --work "$work" --big-mb "${BIG_MB:-1024}"
