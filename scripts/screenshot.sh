#!/usr/bin/env bash
# Starts the program under a virtual display on a small sample file, waits for
# its window and writes a picture of it.
#   scripts/screenshot.sh [OUTPUT.png]                 (default docs/screenshot.png)
#   scripts/screenshot.sh --scale 2 [OUTPUT.png]       (default docs/screenshot-hidpi.png)
#   scripts/screenshot.sh --lang en_US.UTF-8 [OUTPUT.png]  (default docs/screenshot-en.png)
#   scripts/screenshot.sh --dark [OUTPUT.png]          (default docs/screenshot-dark.png)
# --scale runs the program with QT_SCALE_FACTOR at that factor on a screen
# as much larger, as a HiDPI desktop would. --lang runs it with LANG set to
# that locale (default C.UTF-8, the design's Chinese); the character set
# stays UTF-8 whatever locales the machine has. --dark runs it in a dark
# theme as a desktop user would set one up outside KDE: the qt6ct platform
# theme with its "darker" colour scheme and the Fusion style; the program
# takes every colour from the palette it is given.
# BUILD_DIR picks the build to use (default build/release, built if missing).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build/release}

scale=1
lang=C.UTF-8
dark=""
while :; do
    case "${1:-}" in
    --scale) scale=${2:?--scale needs a factor}; shift 2 ;;
    --lang) lang=${2:?--lang needs a locale}; shift 2 ;;
    --dark) dark=1; shift ;;
    *) break ;;
    esac
done
if ! awk -v s="$scale" 'BEGIN { exit !(s + 0 > 0) }'; then
    echo "screenshot: the scale must be a positive number, not $scale" >&2
    exit 1
fi
suffix=""
[ "$scale" = 1 ] || suffix=-hidpi
case "$lang" in
zh* | C | C.* | POSIX) ;;
*) suffix=$suffix-en ;;
esac
[ -z "$dark" ] || suffix=$suffix-dark
default_out=$here/docs/screenshot$suffix.png
out=$(realpath -m "${1:-$default_out}")
screen=$(awk -v s="$scale" 'BEGIN { printf "%dx%dx24", 800 * s, 600 * s }')

# Xvfb, xwininfo and import come with the build's set.
if [ -n "$dark" ]; then
    "$here/scripts/install-deps.sh" qt6ct
else
    "$here/scripts/install-deps.sh"
fi
if [ ! -x "$build/quorbix" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" --target quorbix
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sample="$work/示例 文件.txt"
printf 'Quorbix sample file\n' >"$sample"
mkdir -p "$(dirname "$out")"

# Settings go to a throw-away folder; the character set must carry the Chinese
# path; LANG alone picks the language.
mkdir -m 700 "$work/runtime"
unset LC_ALL LANGUAGE LC_MESSAGES
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" LC_CTYPE=C.UTF-8 LANG="$lang"
export QUORBIX_BIN="$build/quorbix" QUORBIX_SAMPLE="$sample" QUORBIX_SHOT="$out"
if [ "$scale" != 1 ]; then
    export QT_SCALE_FACTOR="$scale"
fi
if [ -n "$dark" ]; then
    mkdir -p "$work/config/qt6ct"
    printf '%s\n' '[Appearance]' 'color_scheme_path=/usr/share/qt6ct/colors/darker.conf' \
        'custom_palette=true' 'style=Fusion' >"$work/config/qt6ct/qt6ct.conf"
    export QT_QPA_PLATFORMTHEME=qt6ct
fi
# The inner script expands its own variables (passed in the environment) under the display.
# shellcheck disable=SC2016
xvfb-run -a -s "-screen 0 $screen" bash -c '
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
