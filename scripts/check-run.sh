#!/usr/bin/env bash
# Checks the README's run command as a user meets it: `./run.sh FILE` builds the
# program, starts it on a file under a virtual display, and the window
# "Quorbix <version>" comes up showing that file's MD5 (read through the
# accessibility bus, by the field's designed name). The program is then stopped.
#   scripts/check-run.sh
# A first build can take minutes; RUN_WAIT bounds the whole wait in seconds
# (default 1800).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

if [ "${1:-}" != "--inside" ]; then
    # The accessibility bus and its Python bindings read the window's fields.
    "$here/scripts/install-deps.sh" at-spi2-core dbus gir1.2-atspi-2.0 python3-gi
    # A virtual display and a session bus of our own; run.sh finds the display.
    exec xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- "$0" --inside
fi

version=$(sed -n 's/^project(quorbix VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")
title="Quorbix $version"
work=$(mktemp -d)
pid=""
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# A name with a blank and Chinese, as files on a desktop have.
sample="$work/示例 文件.txt"
printf 'Quorbix run check\n' >"$sample"
expected=$(md5sum <"$sample" | cut -c1-32 | tr a-f A-F)

cat >"$work/read-field.py" <<'EOF'
# Prints the text of the control whose accessible description is argv[1], in
# the application window titled argv[2]; exits 1 when there is none yet.
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi

name, title = sys.argv[1], sys.argv[2]


def find(node, depth=0):
    if node is None or depth > 40:
        return None
    if node.get_description() == name:
        return node
    for i in range(node.get_child_count()):
        hit = find(node.get_child_at_index(i), depth + 1)
        if hit is not None:
            return hit
    return None


desktop = Atspi.get_desktop(0)
for i in range(desktop.get_child_count()):
    app = desktop.get_child_at_index(i)
    for k in range(app.get_child_count() if app else 0):
        window = app.get_child_at_index(k)
        if window is not None and window.get_name() == title:
            field = find(window)
            if field is not None:
                print(Atspi.Text.get_text(field, 0, Atspi.Text.get_character_count(field)))
                sys.exit(0)
sys.exit(1)
EOF

# Debian's interpreter: the bindings are its packages (another python3 may come
# first in PATH).
python=/usr/bin/python3
[ -x "$python" ] || python=python3

# Settings of this run go to a throw-away folder; the locale carries the
# Chinese path; Qt serves the accessibility bus without a screen reader.
export XDG_CONFIG_HOME="$work/config" LC_ALL=C.UTF-8 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

"$here/run.sh" "$sample" >"$work/run.log" 2>&1 &
pid=$!
deadline=$((SECONDS + ${RUN_WAIT:-1800}))
shown=""
while :; do
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid" && code=0 || code=$?
        pid=""
        echo "check-run: ./run.sh ended (exit $code) before its window showed the file:" >&2
        tail -n 30 "$work/run.log" >&2
        exit 1
    fi
    if xwininfo -root -tree | grep -qF "\"$title\""; then
        shown=$("$python" "$work/read-field.py" txtMd5 "$title" 2>/dev/null || true)
        [ "$(printf '%s' "$shown" | tr a-f A-F)" = "$expected" ] && break
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
        echo "check-run: no window \"$title\" showing MD5 $expected after ${RUN_WAIT:-1800} s" >&2
        echo "check-run: the MD5 field showed \"$shown\"" >&2
        tail -n 30 "$work/run.log" >&2
        exit 1
    fi
    sleep 0.5
done
echo "check-run: ./run.sh FILE opened \"$title\" showing the file's MD5 $expected"
