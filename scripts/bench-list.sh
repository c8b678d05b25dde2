#!/usr/bin/env bash
# The file list window on two folders, as a user meets it, against the
# command-line tools:
#   - 10,000 files of 4 KiB (/tmp/quorbix-bench-10k, made once)
#   - ten files of 200 MiB  (/tmp/quorbix-bench-10x200m, made once)
#   scripts/bench-list.sh
# Builds Release into build/bench (BUILD_DIR overrides) and runs the window
# under one virtual display with a window manager and one session bus, with
# MD5, SHA-256 and CRC-32 as its algorithms (settings in a throw-away folder).
# A window's time runs from `quorbix FOLDER` to the moment its run state (the
# hidden label lblRunState) reads every file done ("done 10000 210"); a second
# figure is the time that state gives, the window's own clock from the start
# of its folder walk to its last row, in milliseconds. Both are read over the
# accessibility bus by one Python process that also runs the tools
# (scripts/bench-list.py), when the label's text changes (an event, not a
# poll: polling took CPU from the window), once as the window appears, and
# every POLL_MS (default 200) ms in case an event is missed. Medians of 3 rounds, every program once per
# round, on cached files; the ratios the project holds itself to:
#   - 10,000 small files: window / `rhash --md5 --sha256 --crc32 -r` <= 0.8
#                         window / `sha256sum` over every file       <= 1.0
#   - ten large files:    window / `rhash --md5 --sha256 --crc32 -r` <= 0.8
#                         window / `md5sum` over every file          <= 1.0
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/bench-lib.sh
. scripts/bench-lib.sh

# SETS=small (or large) times one folder only; ROUNDS=N times N rounds
# instead of 3. COMPARE=PROGRAM times another build's program (an older
# commit's build/bench/quorbix, say) in every round too, right after this
# build's, and prints its time and ratios beside this one's (a build that
# has the run state label: older ones are never seen done).
sets=${SETS:-small,large}
small=/tmp/quorbix-bench-10k
large=/tmp/quorbix-bench-10x200m

if [ "${1:-}" != "--inside" ]; then
    scripts/install-deps.sh openbox at-spi2-core dbus gir1.2-atspi-2.0 python3-gi bc rhash

    quorbix=$(build_quorbix "${BUILD_DIR:-build/bench}")

    cpu() { lscpu | sed -n "s/^$1:[[:space:]]*//p" | head -1; }
    echo "CPU: $(cpu 'Model name'), family $(cpu 'CPU family'), model $(cpu Model), nproc $(nproc);" \
        "CPUs busy before the run: $(busy_percent)%"

    # Only the folders timed are made and warmed.
    folders=()
    # 10,000 files of 4 KiB, cut from one stream of random bytes; made again
    # when anything else stands in the folder.
    if [[ ",$sets," == *,small,* ]]; then
        if [ "$(find "$small" -type f -size 4096c 2>/dev/null | wc -l)" != 10000 ] ||
            [ "$(find "$small" -mindepth 1 2>/dev/null | wc -l)" != 10000 ]; then
            echo "making $small (10,000 files of 4 KiB)"
            rm -rf "$small"
            mkdir -p "$small"
            head -c $((10000 * 4096)) /dev/urandom | split -b 4096 -a 5 -d - "$small/f"
        fi
        folders+=("$small")
    fi
    if [[ ",$sets," == *,large,* ]]; then
        mkdir -p "$large"
        find "$large" -mindepth 1 ! -name 'f[0-9].bin' -exec rm -rf {} +
        for i in 0 1 2 3 4 5 6 7 8 9; do
            random_file "$large/f$i.bin" $((200 * 1048576))
        done
        folders+=("$large")
    fi
    # Warm the page cache.
    [ ${#folders[@]} -eq 0 ] || find "${folders[@]}" -type f -print0 | xargs -0 cat >/dev/null

    compare=""
    [ -z "${COMPARE:-}" ] || compare=$(realpath "$COMPARE")
    exec xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
        "$0" --inside "$quorbix" "$compare"
fi

quorbix=$2
compare=${3:-}
start_desktop
export LANGUAGE=zh_CN
# Throw-away settings: MD5 in the MD row, SHA-256 in the SHA row.
mkdir -p "$work/config/quorbix"
printf '[Set]\nMDHashType=0\nSHAHashType=1\n' >"$work/config/quorbix/Set.ini"
"$python" scripts/bench-list.py --quorbix "$quorbix" --work "$work" --small "$small" \
    --large "$large" --poll-ms "${POLL_MS:-200}" --sets "$sets" --rounds "${ROUNDS:-3}" \
    ${compare:+--compare "$compare"} >"$work/times"

echo "launch to a 20-file window done: $(median launch) s"
for set in ${sets//,/ }; do
    if [ "$set" = small ]; then
        echo
        echo "== 10,000 files of 4 KiB, cached, MD5 + SHA-256 + CRC-32; medians of ${ROUNDS:-3} rounds, interleaved"
    else
        echo
        echo "== ten files of 200 MiB, cached, MD5 + SHA-256 + CRC-32; medians of ${ROUNDS:-3} rounds, interleaved"
    fi
    m_rh=$(median "$set-rhash") m_sha=$(median "$set-sha256sum") m_md5=$(median "$set-md5sum")
    m_q=$(median "$set-quorbix") m_own=$(median "$set-own")
    printf '%-52s %8.3f s\n' "rhash --md5 --sha256 --crc32 -r" "$m_rh" \
        "sha256sum over every file" "$m_sha" "md5sum over every file" "$m_md5" \
        "quorbix list window, launch to every file done" "$m_q" \
        "quorbix list window, its own clock: walk to last row" "$m_own"
    printf 'quorbix window / rhash         %s  (<= 0.8: %s)\n' \
        "$(ratio "$m_q" "$m_rh")" "$(verdict "$m_q" "<=" "0.8 * $m_rh")"
    printf 'walk to last row / rhash       %s  (<= 0.8: %s)\n' \
        "$(ratio "$m_own" "$m_rh")" "$(verdict "$m_own" "<=" "0.8 * $m_rh")"
    if [ -n "$compare" ]; then
        m_c=$(median "$set-compare")
        printf '%-52s %8.3f s\n' "$compare, launch to every file done" "$m_c"
        printf 'that build / rhash             %s\n' "$(ratio "$m_c" "$m_rh")"
        printf 'this build / that build        %s\n' "$(ratio "$m_q" "$m_c")"
    fi
    if [ "$set" = small ]; then
        printf 'quorbix window / sha256sum     %s  (<= 1.0: %s)\n' \
            "$(ratio "$m_q" "$m_sha")" "$(verdict "$m_q" "<=" "$m_sha")"
        printf 'walk to last row / sha256sum   %s  (<= 1.0: %s)\n' \
            "$(ratio "$m_own" "$m_sha")" "$(verdict "$m_own" "<=" "$m_sha")"
    else
        printf 'quorbix window / md5sum        %s  (<= 1.0: %s)\n' \
            "$(ratio "$m_q" "$m_md5")" "$(verdict "$m_q" "<=" "$m_md5")"
        printf 'walk to last row / md5sum      %s  (<= 1.0: %s)\n' \
            "$(ratio "$m_own" "$m_md5")" "$(verdict "$m_own" "<=" "$m_md5")"
    fi
done
echo "CPUs busy after the run: $(busy_percent)% (ours excluded)"
