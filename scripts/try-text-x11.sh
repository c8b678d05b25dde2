#!/usr/bin/env bash
# The text page as a user meets it, on a real X server (Xvfb): a large text of
# lines of Latin and Chinese words goes to the X clipboard, the "粘贴" button
# pastes it, then keys are typed at its end. After each step the MD5 copy
# button is clicked and the clipboard read back, until the new value is there;
# the same round trip with no key shows what xdotool and xclip take alone.
#   scripts/try-text-x11.sh [LINES]      (default 200000 lines, about 14.4 MB)
#   BUILD_DIR=...                         build folder (default build/test)
#   QUORBIX_BIN=...                       another build of the program, taken as it is
#   SHOT=file.png                         a picture of the window at the end
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
lines=${1:-200000}
build_dir=${BUILD_DIR:-build/test}

if [ "${QUORBIX_INSIDE_X:-}" != 1 ]; then
    scripts/install-deps.sh xdotool xclip bc
    bin=${QUORBIX_BIN:-}
    if [ -z "$bin" ]; then
        cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
        cmake --build "$build_dir" --target quorbix >/dev/null
        bin="$here/$build_dir/quorbix"
    fi
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    python3 - "$lines" "$work/text.txt" <<'EOF'
import random, sys
random.seed(1)
latin = ["alpha", "beta", "gamma", "delta", "checksum", "quorbix", "window", "text", "hash", "value"]
chinese = ["中文", "计算", "字符串", "哈希", "文件", "测试", "数据", "窗口"]
rows = (" ".join(random.choice(latin) if random.random() < 0.5 else random.choice(chinese)
                 for _ in range(random.randint(8, 13))) for _ in range(int(sys.argv[1])))
open(sys.argv[2], "w", encoding="utf-8").write("\n".join(rows) + "\n")
EOF
    # Opens on the text page, with settings of its own.
    mkdir -p "$work/config/quorbix"
    printf '[Set]\nCalcString=1\nAlwaysOnTop=0\n' >"$work/config/quorbix/Set.ini"
    QUORBIX_INSIDE_X=1 WORK="$work" BIN="$bin" \
        xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
    exit
fi

# WORK and BIN come from the outer run above.
: "${WORK:?}" "${BIN:?}"
export XDG_CONFIG_HOME="$WORK/config" LANG=C.UTF-8
now() { date +%s%N; }
ms() { echo "scale=1; ($2 - $1) / 1000000" | bc; }
"$BIN" &
app=$!
trap 'kill $app 2>/dev/null || true' EXIT
window=$(xdotool search --sync --onlyvisible --name '^Quorbix 0' | head -1)
sleep 2
# Places in the window, from the designed layout (twips / 15): the MD5 copy
# button, the paste button, the text box.
copy=(mousemove --window "$window" 430 33 click 1)
paste=(mousemove --window "$window" 98 196 click 1)
into_text=(mousemove --window "$window" 228 154 click 1)
value() { xclip -o -selection clipboard 2>/dev/null; }

xclip -selection clipboard -i "$WORK/text.txt"
sleep 0.5
t0=$(now)
xdotool "${paste[@]}" "${copy[@]}"
# The program owns the clipboard once it has copied the value.
until xclip -o -selection clipboard -t TARGETS 2>/dev/null | grep -q 'text/plain'; do sleep 0.01; done
shown=$(value)
t1=$(now)
echo "paste of $(stat -c %s "$WORK/text.txt") bytes: values shown after $(ms "$t0" "$t1") ms (MD5 $shown)"

for key in a b c d e f g; do
    xdotool "${into_text[@]}" key ctrl+End
    sleep 0.5
    before=$(value)
    t0=$(now)
    xdotool key "$key" "${copy[@]}"
    tries=0
    while [ "$(value)" = "$before" ] && [ $tries -lt 5000 ]; do tries=$((tries + 1)); done
    t1=$(now)
    echo "key '$key' at the end: new values after $(ms "$t0" "$t1") ms (MD5 $(value))"
done
for _ in 1 2 3; do
    xdotool "${into_text[@]}" key ctrl+End
    sleep 0.5
    t0=$(now)
    xdotool "${copy[@]}"
    value >/dev/null
    t1=$(now)
    echo "the same round trip without a key: $(ms "$t0" "$t1") ms"
done
if [ -n "${SHOT:-}" ]; then
    import -window "$window" "$SHOT"
fi
