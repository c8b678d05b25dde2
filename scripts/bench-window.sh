#!/usr/bin/env bash
# Launch to result in the real window, as a user meets it, against the
# command-line tools and GtkHash (a GTK checksum program).
#   scripts/bench-window.sh [FILE]   (default: 2 GiB of random bytes in /tmp, made once)
# Builds Release into build/bench (BUILD_DIR overrides) and runs every program
# under one virtual display with a window manager and one session bus. A
# window's time runs from its launch to the moment its MD5, SHA-1 and CRC-32
# fields all show the file's values (computed beforehand with md5sum, sha1sum
# and rhash), read over the accessibility bus every POLL_MS (default 25) ms by
# one Python process that also launches the programs (scripts/bench-window.py);
# each program is stopped after its result. Medians of 3 rounds, every tool
# once per round, on a cached file; the ratios the project holds itself to:
#   - quorbix window / `md5sum FILE`                          <= 1.0
#   - quorbix window / `rhash --md5 --sha1 --crc32 FILE`      <= 0.6
#   - quorbix window / GtkHash on the file with MD5, SHA1 and CRC32 on <= 0.45
# Run as root where /proc/sys/vm/drop_caches is writable, a cold section
# (the page cache dropped before each cold run; skipped elsewhere, or with
# SKIP_COLD=1):
#   - quorbix cold / quorbix warm    <= 1.15
#   - quorbix cold / `md5sum` cold   <= 0.8
# and the same with only the file evicted (posix_fadvise DONTNEED): the
# whole-cache drop also makes every program, library and the accessibility
# reader start from the disk, which costs the window more than a file read.
# Settings of both windows go to a throw-away folder.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/bench-lib.sh
. scripts/bench-lib.sh

if [ "${1:-}" != "--inside" ]; then
    # The peer, a window manager, the accessibility bus and its Python bindings.
    scripts/install-deps.sh gtkhash openbox at-spi2-core dbus gir1.2-atspi-2.0 python3-gi bc

    file=${1:-}
    if [ -z "$file" ]; then
        file=/tmp/quorbix-bench-2g.bin
        random_file "$file" 2147483648
    fi
    [ -f "$file" ] || { echo "no such file: $file" >&2; exit 1; }
    file=$(realpath "$file")

    quorbix=$(build_quorbix "${BUILD_DIR:-build/bench}")

    cpu() { lscpu | sed -n "s/^$1:[[:space:]]*//p" | head -1; }
    echo "CPU: $(cpu 'Model name'), family $(cpu 'CPU family'), model $(cpu Model), nproc $(nproc);" \
        "CPUs busy before the run: $(busy_percent)%"

    cat "$file" >/dev/null # warm the page cache
    md5=$(md5sum "$file" | cut -d' ' -f1)
    sha1=$(sha1sum "$file" | cut -d' ' -f1)
    crc32=$(rhash --crc32 --printf '%c' "$file")
    echo "file: $file ($(stat -c %s "$file") bytes): MD5 $md5, SHA-1 $sha1, CRC-32 $crc32"

    cold=no
    if [ "${SKIP_COLD:-0}" = 1 ]; then
        cold=skip
    elif [ "$(id -u)" = 0 ] && [ -w /proc/sys/vm/drop_caches ] && drop_caches; then
        cold=yes
        cat "$file" >/dev/null
    fi
    # A virtual display and a session bus of our own.
    exec xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
        "$0" --inside "$file" "$md5" "$sha1" "$crc32" "$quorbix" "$cold"
fi

file=$2 md5=$3 sha1=$4 crc32=$5 quorbix=$6 cold=$7
start_desktop
# Throw-away settings for GtkHash too, in a GSettings key file under
# XDG_CONFIG_HOME, with MD5, SHA1 and CRC32 as its functions (its default
# list adds SHA256, which `-f` does not take away).
mkdir -p "$work/config/glib-2.0/settings"
printf "[org/gtkhash]\nhash-functions=['MD5', 'SHA1', 'CRC32']\n" \
    >"$work/config/glib-2.0/settings/keyfile"
export GSETTINGS_BACKEND=keyfile

# The first launches, untimed, run on a small file.
sample="$work/sample.bin"
head -c 1048576 /dev/urandom >"$sample"
sample_digests=("$(md5sum "$sample" | cut -d' ' -f1)" "$(sha1sum "$sample" | cut -d' ' -f1)"
    "$(rhash --crc32 --printf '%c' "$sample")")

cold_arg=()
[ "$cold" = yes ] && cold_arg=(--cold)
"$python" scripts/bench-window.py --file "$file" --md5 "$md5" --sha1 "$sha1" --crc32 "$crc32" \
    --quorbix "$quorbix" --work "$work" --sample "$sample" --sample-digests "${sample_digests[@]}" \
    --poll-ms "${POLL_MS:-25}" "${cold_arg[@]}" >"$work/times"

echo
echo "== launch to result on a cached file, medians of 3 rounds, all tools interleaved"
m_sum=$(median md5sum) m_rh=$(median rhash) m_q=$(median quorbix) m_g=$(median gtkhash)
printf '%-52s %8.3f s\n' "md5sum" "$m_sum" "rhash --md5 --sha1 --crc32" "$m_rh" \
    "quorbix window, MD5 + SHA-1 + CRC-32 shown" "$m_q" \
    "GtkHash window, MD5 + SHA1 + CRC32 shown" "$m_g"
printf 'quorbix window / md5sum        %s  (<= 1.0: %s)\n' \
    "$(ratio "$m_q" "$m_sum")" "$(verdict "$m_q" "<=" "$m_sum")"
printf 'quorbix window / rhash         %s  (<= 0.6: %s)\n' \
    "$(ratio "$m_q" "$m_rh")" "$(verdict "$m_q" "<=" "0.6 * $m_rh")"
printf 'quorbix window / GtkHash       %s  (<= 0.45: %s)\n' \
    "$(ratio "$m_q" "$m_g")" "$(verdict "$m_q" "<=" "0.45 * $m_g")"

echo
echo "== cold reads: the window with the page cache dropped against warm and md5sum cold, medians of 3"
if [ "$cold" = skip ]; then
    echo "skipped (SKIP_COLD=1)"
elif [ "$cold" != yes ]; then
    echo "skipped: cannot drop the page cache (needs root and a writable /proc/sys/vm/drop_caches)"
else
    # The cold ratios of one kind of cold run: suffix of its labels, its name.
    cold_ratios() { # suffix what
        local m_sc m_qc m_qw
        m_sc=$(median "md5sum-cold$1") m_qc=$(median "quorbix-cold$1") m_qw=$(median "quorbix-warm$1")
        printf '%-52s %8.3f s\n' "md5sum, $2" "$m_sc" "quorbix window, $2" "$m_qc" \
            "quorbix window, warm" "$m_qw"
        printf 'quorbix cold / quorbix warm    %s  (<= 1.15: %s)\n' \
            "$(ratio "$m_qc" "$m_qw")" "$(verdict "$m_qc" "<=" "1.15 * $m_qw")"
        printf 'quorbix cold / md5sum cold     %s  (<= 0.8: %s)\n' \
            "$(ratio "$m_qc" "$m_sc")" "$(verdict "$m_qc" "<=" "0.8 * $m_sc")"
    }
    cold_ratios "" cold
    echo
    echo "== cold file: only the file evicted (programs, libraries and desktop stay cached), medians of 3"
    cold_ratios file "cold file"
fi
echo "CPUs busy after the run: $(busy_percent)% (ours excluded)"
