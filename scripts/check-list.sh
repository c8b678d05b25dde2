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

if [ "${1:-}" != "--inside" ]; then
    scripts/install-deps.sh openbox at-spi2-core dbus gir1.2-atspi-2.0 gir1.2-gtk-3.0 python3-gi \
        xdotool
    if [ -n "${QUORBIX:-}" ]; then
        quorbix=$(realpath "$QUORBIX")
    else
        build_dir=${BUILD_DIR:-build/bench}
        cache=()
        if command -v ccache >/dev/null; then
            cache=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
        fi
        cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORBIX_TESTS=OFF \
            "${cache[@]}" >/dev/null
        CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} cmake --build "$build_dir" --target quorbix >/dev/null
        quorbix=$(realpath "$build_dir/quorbix")
    fi
    exec xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- "$0" --inside "$quorbix"
fi

quorbix=$2
work=$(mktemp -d)
wm=""
cleanup() {
    if [ -n "$wm" ]; then
        kill "$wm" 2>/dev/null || true
        wait "$wm" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
    LC_ALL=C.UTF-8 LANGUAGE=zh_CN QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset QT_QPA_PLATFORM WAYLAND_DISPLAY NO_AT_BRIDGE
openbox >/dev/null 2>&1 &
wm=$!
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
# Debian's interpreter: the bindings are its packages (another python3 may come
# first in PATH).
python=/usr/bin/python3
[ -x "$python" ] || python=python3
"$python" scripts/check-list.py --quorbix "$quorbix" --work "$work"
