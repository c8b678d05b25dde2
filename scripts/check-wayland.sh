#!/usr/bin/env bash
# Checks the program on a Wayland desktop, under a headless weston of our own:
#  1. with XWayland, as GNOME and Plasma sessions have it: the program takes
#     it by default, so its window is an X11 window that asks to stand
#     centred on the screen, and on top (_NET_WM_STATE_ABOVE, the default setting) where the window
#     manager offers that state (weston's own does not; the check says so);
#  2. without an X server: it runs on Wayland itself, shows a file's MD5 (read
#     over the accessibility bus, by the field's designed name), the main
#     window is a frame, and the options dialog shows "总在最前" unavailable;
#  3. over the accessibility bus the progress bar has a value that moves
#     during a run over a 200 MB file (with MD2, the slowest algorithm, so
#     that the run lasts long enough to be watched).
#   scripts/check-wayland.sh
# BUILD_DIR picks the build (default build/release, brought up to date).
# CHECK_WAIT bounds each wait in seconds (default 60).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build/release}

if [ "${1:-}" != "--inside" ]; then
    "$here/scripts/install-deps.sh" weston xwayland qt6-wayland x11-utils \
        at-spi2-core dbus gir1.2-atspi-2.0 python3-gi
    cache=()
    if command -v ccache >/dev/null; then
        cache=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${cache[@]}" >/dev/null
    fi
    cmake --build "$build" --target quorbix
    # A session bus of our own carries the accessibility bus.
    exec dbus-run-session -- "$0" --inside
fi

program=$build/quorbix
version=$(sed -n 's/^project(quorbix VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")
title="Quorbix $version"
wait_limit=${CHECK_WAIT:-60}
work=$(mktemp -d)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        if kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "check-wayland: $*" >&2
    for log in "$work"/*.log; do
        [ -s "$log" ] || continue
        echo "--- $(basename "$log")" >&2
        tail -n 20 "$log" >&2
    done
    exit 1
}

mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" XDG_SESSION_TYPE=wayland
export XDG_CONFIG_HOME="$work/config" LC_ALL=C.UTF-8 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset QT_QPA_PLATFORM DISPLAY WAYLAND_DISPLAY

sample="$work/示例 文件.txt"
printf 'Quorbix Wayland check\n' >"$sample"
expected=$(md5sum <"$sample" | cut -c1-32 | tr a-f A-F)

python=/usr/bin/python3
[ -x "$python" ] || python=python3
cat >"$work/a11y.py" <<'EOF'
# Reads the program's window over the accessibility bus.
#   a11y.py field DESC TITLE     text of the control described DESC
#   a11y.py role TITLE           role of the window titled TITLE
#   a11y.py press DESC TITLE     presses the button described DESC
#   a11y.py enabled DESC         "yes" or "no" for the control described DESC,
#                                in any window of the program
#   a11y.py progress TITLE N     watches the progress bar until it has shown N
#                                values strictly between 0 and 100; prints them
#                                and the bar's description meanwhile
# Exits 1 when there is nothing (yet) to read.
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.get_child_count()):
        yield from walk(node.get_child_at_index(i), depth + 1)


def windows():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        for k in range(app.get_child_count() if app else 0):
            window = app.get_child_at_index(k)
            if window is not None:
                yield window


def window_titled(title):
    for window in windows():
        if window.get_name() == title:
            return window
    sys.exit(1)


def described(root, name):
    for node in walk(root):
        if node.get_description() == name:
            return node
    return None


command = sys.argv[1]
if command == "field":
    node = described(window_titled(sys.argv[3]), sys.argv[2])
    if node is None:
        sys.exit(1)
    print(Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node)))
elif command == "role":
    print(window_titled(sys.argv[2]).get_role_name())
elif command == "press":
    node = described(window_titled(sys.argv[3]), sys.argv[2])
    if node is None:
        sys.exit(1)
    node.do_action(0)
elif command == "enabled":
    for window in windows():
        node = described(window, sys.argv[2])
        if node is not None:
            states = node.get_state_set()
            # Greyed: not sensitive (Qt reports a disabled control so).
            usable = states.contains(Atspi.StateType.ENABLED) and states.contains(
                Atspi.StateType.SENSITIVE)
            print("yes" if usable else "no")
            sys.exit(0)
    sys.exit(1)
elif command == "progress":
    window = window_titled(sys.argv[2])
    wanted = int(sys.argv[3])
    bar = None
    for node in walk(window):
        if node.get_role() == Atspi.Role.PROGRESS_BAR:
            bar = node
            break
    if bar is None:
        sys.exit(1)
    seen, descriptions = [], set()
    deadline = time.monotonic() + 60
    while len(seen) < wanted and time.monotonic() < deadline:
        value = Atspi.Value.get_current_value(bar)
        if 0 < value < 100 and value not in seen:
            seen.append(value)
            descriptions.add(bar.get_description())
        time.sleep(0.05)
    print(" ".join(str(int(v)) for v in seen))
    print(" | ".join(sorted(descriptions)))
    sys.exit(0 if len(seen) >= wanted else 1)
EOF

# Starts a headless weston on socket $1 with further options; waits for it.
start_weston() {
    local socket=$1
    shift
    weston --backend=headless-backend.so --width=1024 --height=768 --idle-time=0 \
        --socket="$socket" --log="$work/weston-$socket.log" "$@" >/dev/null 2>&1 &
    pids+=($!)
    local deadline=$((SECONDS + wait_limit))
    until [ -S "$XDG_RUNTIME_DIR/$socket" ]; do
        [ "$SECONDS" -lt "$deadline" ] || fail "weston did not start on $socket"
        sleep 0.2
    done
}

# Runs until `$@` succeeds, for at most the wait limit.
wait_for() {
    local what=$1
    shift
    local deadline=$((SECONDS + wait_limit))
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] || fail "no $what after $wait_limit s"
        sleep 0.3
    done
}

# ---- 1. a Wayland session with XWayland -----------------------------------
start_weston quorbix-x --xwayland
# weston names its X display in its log once XWayland is ready for clients.
display=""
deadline=$((SECONDS + wait_limit))
while [ -z "$display" ]; do
    display=$(grep -o 'display :[0-9]*' "$work/weston-quorbix-x.log" 2>/dev/null | head -n 1 |
        cut -d' ' -f2 || true)
    [ -n "$display" ] || [ "$SECONDS" -lt "$deadline" ] || fail "weston named no X display"
    [ -n "$display" ] || sleep 0.2
done

WAYLAND_DISPLAY=quorbix-x DISPLAY=$display "$program" "$sample" >"$work/quorbix-x.log" 2>&1 &
x_pid=$!
pids+=("$x_pid")
find_x_window() {
    xwininfo -display "$display" -root -tree | grep -F "\"$title\"" | awk '{print $1; exit}'
}
wait_for "X11 window \"$title\" on $display (is the program on XWayland?)" \
    bash -c "xwininfo -display '$display' -root -tree | grep -qF '\"$title\"'"
id=$(find_x_window)
# Qt asks for the on-top state only where the window manager lists it among
# the states it supports (GNOME's and KDE's do); weston's own keeps no on-top
# band and lists none, so there the check can only say so.
if xprop -display "$display" -root _NET_SUPPORTED | grep -q _NET_WM_STATE_ABOVE; then
    state=""
    deadline=$((SECONDS + wait_limit))
    until printf '%s' "$state" | grep -q _NET_WM_STATE_ABOVE; do
        [ "$SECONDS" -lt "$deadline" ] || fail "the window is not on top: $state"
        sleep 0.3
        state=$(xprop -display "$display" -id "$id" _NET_WM_STATE 2>&1 || true)
    done
    ontop="on top (_NET_WM_STATE_ABOVE)"
else
    ontop="on top not checked: this window manager offers no _NET_WM_STATE_ABOVE"
fi
# The program centres its window by asking for that place (ICCCM's "user
# specified location", which GNOME's and KDE's window managers honour);
# weston's desktop shell places new windows itself, so what it asked for is
# what is checked, on the screen as the program sees it.
read -r x y w h < <(xprop -display "$display" -id "$id" WM_NORMAL_HINTS | awk '
    /user specified location:/ {gsub(",", ""); x = $(NF - 1); y = $NF}
    /user specified size:/ {w = $(NF - 2); h = $NF} END {print x, y, w, h}')
[ -n "$h" ] || fail "the window asks for no place of its own"
read -r rw rh < <(xwininfo -display "$display" -root | awk '/Width:/ {w = $NF} /Height:/ {h = $NF}
    END {print w, h}')
# Within two pixels: an odd difference of sizes is rounded.
dx=$((x + w / 2 - rw / 2))
dy=$((y + h / 2 - rh / 2))
if [ "${dx#-}" -gt 2 ] || [ "${dy#-}" -gt 2 ]; then
    fail "the window (${w}x${h}) asks to stand at $x,$y, not centred on the ${rw}x${rh} screen"
fi
# One program at a time on the accessibility bus: the windows share a title.
kill "$x_pid"
wait "$x_pid" 2>/dev/null || true
echo "check-wayland: under XWayland the window is X11 and asks to stand centred (${w}x${h} at $x,$y of ${rw}x${rh}); $ontop"

# ---- 2. Wayland without an X server ---------------------------------------
start_weston quorbix-w
WAYLAND_DISPLAY=quorbix-w "$program" "$sample" >"$work/quorbix-w.log" 2>&1 &
wayland_pid=$!
pids+=("$wayland_pid")
shown=""
deadline=$((SECONDS + wait_limit))
until [ "$(printf '%s' "$shown" | tr a-f A-F)" = "$expected" ]; do
    kill -0 "$wayland_pid" 2>/dev/null || fail "the program ended on Wayland without X"
    [ "$SECONDS" -lt "$deadline" ] || fail "no window showing MD5 $expected; the field showed \"$shown\""
    sleep 0.3
    shown=$("$python" "$work/a11y.py" field txtMd5 "$title" 2>/dev/null || true)
done
role=$("$python" "$work/a11y.py" role "$title")
[ "$role" = frame ] || fail "the main window's role is \"$role\", not frame"
"$python" "$work/a11y.py" press cmdSet "$title" || fail "could not press 选项"
wait_for "options dialog" "$python" "$work/a11y.py" enabled chkAlwaysOnTop
enabled=$("$python" "$work/a11y.py" enabled chkAlwaysOnTop)
[ "$enabled" = no ] || fail "the options dialog offers 总在最前 on Wayland"
kill "$wayland_pid"
wait "$wayland_pid" 2>/dev/null || true
echo "check-wayland: on Wayland without X the window shows MD5 $expected, is a frame, and 总在最前 is unavailable"

# ---- 3. the progress bar's value during a 200 MB run ----------------------
big="$work/big.bin"
head -c 200000000 /dev/zero >"$big"
mkdir -p "$XDG_CONFIG_HOME/quorbix"
printf '[Set]\nMDHashType=2\n' >"$XDG_CONFIG_HOME/quorbix/Set.ini"
WAYLAND_DISPLAY=quorbix-w "$program" "$big" >"$work/quorbix-run.log" 2>&1 &
pids+=($!)
wait_for "window \"$title\"" "$python" "$work/a11y.py" role "$title"
progress=$("$python" "$work/a11y.py" progress "$title" 3) ||
    fail "the progress bar's value did not move: $progress"
values=$(printf '%s\n' "$progress" | sed -n 1p)
hint=$(printf '%s\n' "$progress" | sed -n 2p)
[ "$hint" = "按 Esc 停止" ] || fail "while running the bar says \"$hint\", not how to stop"
echo "check-wayland: during a 200 MB run the progress bar's value went $values and it said \"$hint\""
