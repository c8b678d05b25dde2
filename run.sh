#!/usr/bin/env bash
# Builds the program (Release) and starts it, optionally on a file.
#   ./run.sh [FILE]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/install-deps.sh"
# ccache, where installed, makes a rebuild after a fresh clone quick.
cache=()
if command -v ccache >/dev/null; then
    cache=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$here" -B "$here/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release "${cache[@]}" >/dev/null
cmake --build "$here/build/release" --target quorbix
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "run.sh: no display found (DISPLAY and WAYLAND_DISPLAY are empty)." >&2
    echo "Run it from a desktop session, or under a virtual display: xvfb-run -a ./run.sh [FILE]" >&2
    exit 2
fi
exec "$here/build/release/quorbix" "$@"
