#!/usr/bin/env bash
# Starts the program under a virtual display on a small sample file, waits for
# its window and writes a picture of it.
#   scripts/screenshot.sh [OUTPUT.png]     (default docs/screenshot.png)
# BUILD_DIR picks the build to use (default build/release, built if missing).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build/release}
out=$(realpath -m "${1:-$here/docs/screenshot.png}")

if [ ! -x "$build/src/quorbix" ]; then
    "$here/scripts/install-deps.sh"
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" --target quorbix
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sample="$work/示例 文件.txt"
printf 'Quorbix sample file\n' >"$sample"
mkdir -p "$(dirname "$out")"

# Settings go to a throw-away folder; the locale must carry the Chinese path.
mkdir -m 700 "$work/runtime"
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" LC_ALL=C.UTF-8
export QUORBIX_BIN="$build/src/quorbix" QUORBIX_SAMPLE="$sample" QUORBIX_SHOT="$out"
xvfb-run -a -s "-screen 0 800x600x24" bash -c '
    set -euo pipefail
    "$QUORBIX_BIN" "$QUORBIX_SAMPLE" &
    pid=$!
    id=""
    for _ in $(seq 50); do
        id=$(xwininfo -root -tree | awk "/\"Quorbix [0-9.]+\"/ {print \$1; exit}")
        [ -n "$id" ] && break
        sleep 0.2
    done
    if [ -z "$id" ]; then
        echo "screenshot: the window did not appear" >&2
        kill "$pid"
        exit 1
    fi
    sleep 1
    import -window "$id" "$QUORBIX_SHOT"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
'
echo "screenshot: wrote $out"
