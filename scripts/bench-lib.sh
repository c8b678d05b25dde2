# Shell helpers the benchmark and real-window check scripts share; sourced, not run.
# shellcheck shell=bash

# Makes a file of random bytes once (again when its size is wrong).
random_file() { # path bytes
    if [ ! -f "$1" ] || [ "$(stat -c %s "$1")" -ne "$2" ]; then
        echo "making $1 ($2 random bytes)"
        head -c "$2" /dev/urandom >"$1"
    fi
}

ratio() { echo "$1 / $2" | bc -l | xargs printf '%.2f'; }
verdict() { # value op bar
    if [ "$(echo "$1 $2 $3" | bc -l)" = 1 ]; then echo "ok"; else echo "MISSED"; fi
}
median_of() { printf '%s\n' "$@" | sort -g | sed -n "$((($# + 1) / 2))p"; }
# Median of one label's runs in "$work/times" (lines "LABEL SECONDS").
median() { # label
    local t
    mapfile -t t < <(awk -v l="$1" '$1 == l {print $2}' "$work/times")
    median_of "${t[@]}"
}

# Share of the CPUs other programs kept busy over one second: figures taken
# on a busy machine are low, since the passes read on a second thread.
busy_percent() {
    local a b
    read -r -a a </proc/stat
    sleep 1
    read -r -a b </proc/stat
    local total=0 idle=$((b[4] + b[5] - a[4] - a[5]))
    for i in 1 2 3 4 5 6 7 8; do total=$((total + b[i] - a[i])); done
    echo $((100 - 100 * idle / total))
}

# Drops the page cache; false where that is not allowed.
drop_caches() {
    sync
    { echo 3 >/proc/sys/vm/drop_caches; } 2>/dev/null
}

# Builds the program alone (Release, no tests) into the folder given, through
# ccache where installed, and prints the program's path.
build_quorbix() { # build_dir
    local cache=()
    if command -v ccache >/dev/null; then
        cache=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORBIX_TESTS=OFF \
        "${cache[@]}" >/dev/null
    CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} cmake --build "$1" --target quorbix >/dev/null
    realpath "$1/quorbix"
}

# Inside a virtual display and session bus: a throw-away home, settings and
# runtime folder under $work, the accessibility bridge on, and an openbox
# window manager; all of it goes at exit. Sets $work and $python, Debian's
# interpreter whose packages hold the accessibility bindings (another
# python3 may come first in PATH).
start_desktop() {
    work=$(mktemp -d)
    desktop_wm=""
    trap stop_desktop EXIT
    mkdir -p "$work/home" "$work/config" "$work/runtime"
    chmod 700 "$work/runtime"
    export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
        LC_ALL=C.UTF-8 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY NO_AT_BRIDGE
    openbox >/dev/null 2>&1 &
    desktop_wm=$!
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
    python=/usr/bin/python3
    [ -x "$python" ] || python=python3
}

stop_desktop() {
    if [ -n "${desktop_wm:-}" ]; then
        kill "$desktop_wm" 2>/dev/null || true
        wait "$desktop_wm" 2>/dev/null || true
    fi
    rm -rf "$work"
}
