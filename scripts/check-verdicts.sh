#!/usr/bin/env bash
# The verdict marks of the real window against checksum lists and pastes
# shaped as distributions, BSDs and release tools publish them, read over the
# accessibility bus (scripts/check-verdicts.py holds the table of cases). Then
# each algorithm added to the SHA menu is checked against `openssl dgst` on a
# BIG_MB (default 1024) MiB file; BIG_MB=0 leaves that out.
#   scripts/check-verdicts.sh
# Builds Release into build/bench (BUILD_DIR overrides).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" != "--inside" ]; then
    scripts/install-deps.sh openbox at-spi2-core dbus gir1.2-atspi-2.0 python3-gi xclip xdotool \
        openssl
    build_dir=${BUILD_DIR:-build/bench}
    cache=()
    if command -v ccache >/dev/null; then
        cache=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORBIX_TESTS=OFF \
        "${cache[@]}" >/dev/null
    CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} cmake --build "$build_dir" --target quorbix >/dev/null
    exec xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
        "$0" --inside "$(realpath "$build_dir/quorbix")"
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
python=/usr/bin/python3
[ -x "$python" ] || python=python3
"$python" scripts/check-verdicts.py --quorbix "$quorbix" --work "$work" --big-mb "${BIG_MB:-1024}"
