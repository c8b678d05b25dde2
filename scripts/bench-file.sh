#!/usr/bin/env bash
# Whole-file throughput of the three file passes against common tools.
#   scripts/bench-file.sh [FILE]     (default: a 1 GiB file in /tmp, made once)
# Builds Release into build/bench (BUILD_DIR overrides), warms the page cache,
# takes the best of 3 runs of each command and prints the ratios the project
# holds itself to:
#   - each of our MD5, SHA-1, SHA-256 and SHA-512 passes >= 0.85 x the
#     throughput of `openssl speed -evp` (16384-byte column) for that digest;
#   - our three sequential passes (MD5, SHA-1, CRC-32) <= 0.85 x the time of
#     `rhash --md5 --sha1 --crc32`;
#   - our peak RSS under 64 MiB (meaningful on a file of 4 GiB).
set -euo pipefail
cd "$(dirname "$0")/.."

install_if_missing() { # command package
    command -v "$1" >/dev/null 2>&1 && return 0
    local sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "$2" >/dev/null ||
        { "${sudo_cmd[@]}" apt-get update -qq && DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "$2" >/dev/null; }
}
install_if_missing rhash rhash
install_if_missing openssl openssl
install_if_missing bc bc
[ -x /usr/bin/time ] || install_if_missing /usr/bin/time time

file=${1:-}
if [ -z "$file" ]; then
    file=/tmp/quorbix-bench-1g.bin
    if [ ! -f "$file" ] || [ "$(stat -c %s "$file")" -ne 1073741824 ]; then
        echo "making $file (1 GiB of random bytes)"
        head -c 1073741824 /dev/urandom >"$file"
    fi
fi
[ -f "$file" ] || { echo "no such file: $file" >&2; exit 1; }
size=$(stat -c %s "$file")

build_dir=${BUILD_DIR:-build/bench}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORBIX_TESTS=OFF >/dev/null
cmake --build "$build_dir" --target quorbix_bench_file >/dev/null
ours="$build_dir/bench/quorbix_bench_file"

cat "$file" >/dev/null # warm the page cache

# Wall time of one run, in seconds.
wall_time() {
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    printf '%.3f' "$(echo "$end - $start" | bc -l)"
}

# Best wall time of 3 runs, in seconds.
best_of_3() {
    local best="" t
    for _ in 1 2 3; do
        t=$(wall_time "$@")
        if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
    done
    echo "$best"
}

# Best wall time of one of our passes (line 1: MD, 2: SHA, 3: CRC32) over 3 runs.
best_pass() { # line args...
    local line=$1 best=""
    shift
    for _ in 1 2 3; do
        local t
        t=$("$ours" "$file" "$@" | sed -n "${line}p" | awk '{print $4}')
        if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
    done
    echo "$best"
}

# openssl speed, 16384-byte blocks, in bytes per second.
openssl_speed() {
    openssl speed -seconds 2 -evp "$1" 2>/dev/null | tail -1 | awk '{v=$NF; sub(/k$/,"",v); printf "%.0f", v*1000}'
}

mbps() { echo "$size / $1 / 1000000" | bc -l | xargs printf '%.0f'; }
ratio() { echo "$1 / $2" | bc -l | xargs printf '%.2f'; }
verdict() { # value op bar
    if [ "$(echo "$1 $2 $3" | bc -l)" = 1 ]; then echo "ok"; else echo "MISSED"; fi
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

echo "file: $file ($size bytes); CPUs busy before the run: $(busy_percent)%"
echo
echo "== reference tools (best of 3, wall seconds)"
t_md5sum=$(best_of_3 md5sum "$file")
printf '%-34s %8s s  %6s MB/s\n' "md5sum" "$t_md5sum" "$(mbps "$t_md5sum")"
for md in md5 sha1 sha256 sha512; do
    t=$(best_of_3 openssl dgst "-$md" "$file")
    printf '%-34s %8s s  %6s MB/s\n' "openssl dgst -$md" "$t" "$(mbps "$t")"
done

echo
echo "== ours (MD5, SHA-1, CRC-32 in sequence) against rhash, runs interleaved"
t_rhash="" t_ours=""
for _ in 1 2 3; do
    t=$(wall_time rhash --md5 --sha1 --crc32 "$file")
    if [ -z "$t_rhash" ] || [ "$(echo "$t < $t_rhash" | bc -l)" = 1 ]; then t_rhash=$t; fi
    t=$(wall_time "$ours" "$file")
    if [ -z "$t_ours" ] || [ "$(echo "$t < $t_ours" | bc -l)" = 1 ]; then t_ours=$t; fi
done
"$ours" "$file"
printf '%-34s %8s s\n' "rhash --md5 --sha1 --crc32" "$t_rhash"
printf '%-34s %8s s\n' "quorbix_bench_file" "$t_ours"
printf 'ours/rhash time ratio %s (ours <= 0.85 x rhash: %s)\n' \
    "$(ratio "$t_ours" "$t_rhash")" "$(verdict "$t_ours" "<=" "0.85 * $t_rhash")"
rss_kib=$(/usr/bin/time -v "$ours" "$file" 2>&1 >/dev/null | awk -F: '/Maximum resident set size/ {gsub(/ /,"",$2); print $2}')
printf 'peak RSS: %s KiB (under 64 MiB: %s)\n' "$rss_kib" "$(verdict "$rss_kib" "<" 65536)"

echo
echo "== each pass against openssl speed -evp (16384-byte column), measured back to back"
printf '%-8s %10s %12s %7s\n' "digest" "ours MB/s" "speed MB/s" "ratio"
check_pass() { # name openssl-name line args...
    local name=$1 evp=$2 line=$3
    shift 3
    local t speed ours_bps
    t=$(best_pass "$line" "$@")
    speed=$(openssl_speed "$evp")
    ours_bps=$(echo "$size / $t" | bc -l)
    printf '%-8s %10.0f %12.0f %7s  %s\n' "$name" "$(echo "$ours_bps / 1000000" | bc -l)" \
        "$(echo "$speed / 1000000" | bc -l)" "$(ratio "$ours_bps" "$speed")" \
        "$(verdict "$ours_bps" ">=" "0.85 * $speed")"
}
check_pass MD5 md5 1
check_pass SHA-1 sha1 2 --sha 0
check_pass SHA-256 sha256 2 --sha 1
check_pass SHA-512 sha512 2 --sha 3
t_crc=$(best_pass 3)
printf '%-8s %10s\n' "CRC-32" "$(mbps "$t_crc")"
echo "CPUs busy after the run: $(busy_percent)% (ours excluded)"
