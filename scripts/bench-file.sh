#!/usr/bin/env bash
# Whole-file throughput of the three file passes against common tools.
#   scripts/bench-file.sh [FILE]     (default: a 1 GiB file in /tmp, made once)
# Builds Release into build/bench (BUILD_DIR overrides), warms the page cache,
# takes the best of 3 runs of each command and prints the ratios the project
# holds itself to. It first names the processor and the kernel each pass
# chose on it (raced at start-up), and each kernel against its library twin:
#   - the digest table's MD5 >= 0.97 x OpenSSL's MD5 in memory;
#   - each of our MD5, SHA-1, SHA-256 and SHA-512 passes >= 0.85 x the
#     throughput of `openssl speed -evp` (16384-byte column) for that digest;
#   - our three sequential passes (MD5, SHA-1, CRC-32) <= 0.85 x the time of
#     `rhash --md5 --sha1 --crc32`;
#   - our peak RSS under 64 MiB (meaningful on a file of 4 GiB);
# and times the program's real file flow headless (quorbix_bench_flow: the
# main window on the offscreen platform hashing through ShellCalcFileHash,
# the three passes on worker threads), side by side with the tools:
#   - MD5 + SHA-1 + CRC-32 <= 1.0 x `md5sum` and <= 0.6 x `rhash --md5 --sha1 --crc32`;
#   - SHA-512 + MD5 + CRC-32 <= 1.1 x the slower of `openssl dgst -md5` and -sha512;
#   - peak RSS under 80 MiB on a 4 GiB file (sparse, made once in /tmp);
#   - the GUI thread's longest stall under 50 ms, with MD2 on 256 MiB and MD5 on 1 GiB.
# Cold reads (root only: the page cache is dropped before each cold run; the
# section says so and is skipped where that cannot be done), on a 2 GiB file of
# random bytes made once in /tmp, medians of 3 rounds, launch to result:
#   - the flow cold <= 1.15 x the flow warm;
#   - the flow cold <= 0.75 x `md5sum` cold.
# SKIP_FLOW=1 leaves the flow out (and the cold section); SKIP_COLD=1 the cold
# section; SKIP_ENGINES=1 the engine passes.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/bench-lib.sh
. scripts/bench-lib.sh

# The build, and the tools measured against (rhash comes with the build's set).
scripts/install-deps.sh openssl bc time

file=${1:-}
if [ -z "$file" ]; then
    file=/tmp/quorbix-bench-1g.bin
    random_file "$file" 1073741824
fi
[ -f "$file" ] || { echo "no such file: $file" >&2; exit 1; }
size=$(stat -c %s "$file")

build_dir=${BUILD_DIR:-build/bench}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORBIX_TESTS=OFF >/dev/null
cmake --build "$build_dir" --target quorbix_bench_file quorbix_bench_flow quorbix_bench_kernels \
    quorbix_bench_kernel_choice >/dev/null
ours="$build_dir/bench/quorbix_bench_file"
flow="$build_dir/bench/quorbix_bench_flow"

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
echo "file: $file ($size bytes); CPUs busy before the run: $(busy_percent)%"
# Every figure below belongs to this processor: the kernels are raced on it.
echo "CPU: $(lscpu | sed -n 's/^Model name: *//p'), family $(lscpu | sed -n 's/^CPU family: *//p')," \
    "model $(lscpu | sed -n 's/^Model: *//p'), $(nproc) CPUs"
"$build_dir/bench/quorbix_bench_kernel_choice"

# Each kernel against its library twin, in memory (medians of 3 repetitions).
echo
echo "== kernels against their library twins (quorbix_bench_kernels, 1 MiB in memory, medians of 3)"
"$build_dir/bench/quorbix_bench_kernels" \
    --benchmark_filter='^(Digest/MD5|OpenSslMd5|Md5Blocks/.*|Crc32/(Dispatch|Clmul|Slicing16))$' \
    --benchmark_repetitions=3 --benchmark_format=json 2>/dev/null | python3 -c '
import json, sys
runs = json.load(sys.stdin)["benchmarks"]
speed = {r["run_name"]: r["bytes_per_second"] for r in runs
         if r.get("aggregate_name") == "median" and "bytes_per_second" in r}
def show(name, twin, bar=None):
    if name not in speed or twin not in speed:
        print(f"{name:22} not run here")
        return
    ratio = speed[name] / speed[twin]
    verdict = ""
    if bar is not None:
        verdict = "  (>= %s: %s)" % (bar, "ok" if ratio >= bar else "MISSED")
    print(f"{name:22} {speed[name] / 1e6:8.0f} MB/s  {ratio:5.2f}x {twin}{verdict}")
show("OpenSslMd5", "OpenSslMd5")
show("Digest/MD5", "OpenSslMd5", 0.97)
show("Md5Blocks/Scalar", "OpenSslMd5")
show("Md5Blocks/Avx512vl", "OpenSslMd5")
show("Crc32/Dispatch", "Crc32/Slicing16", 1.0)
show("Crc32/Clmul", "Crc32/Slicing16")
'

# One line of the flow bench: "flow MD5 SHA1 CRC32 wall 1.234 s cpu 2.345 s stall 4.1 ms".
flow_line() { "$flow" "$@" 2>/dev/null | head -1; }
flow_field() { # line field-name
    echo "$1" | awk -v name="$2" '{for (i = 1; i < NF; i++) if ($i == name) print $(i + 1)}'
}
min_of() { printf '%s\n' "$@" | sort -g | head -1; }
max_of() { printf '%s\n' "$@" | sort -g | tail -1; }

if [ "${SKIP_FLOW:-0}" != 1 ]; then
    echo
    echo "== the program's file flow (quorbix_bench_flow, offscreen) against the tools, 3 rounds interleaved"
    t_sum=() t_rh=() t_om=() t_os=() t_f1=() t_f5=() stalls=()
    for _ in 1 2 3; do
        t_sum+=("$(wall_time md5sum "$file")")
        t_rh+=("$(wall_time rhash --md5 --sha1 --crc32 "$file")")
        line=$(flow_line "$file")
        t_f1+=("$(flow_field "$line" wall)")
        stalls+=("$(flow_field "$line" stall)")
        t_om+=("$(wall_time openssl dgst -md5 "$file")")
        t_os+=("$(wall_time openssl dgst -sha512 "$file")")
        t_f5+=("$(flow_field "$(flow_line "$file" --sha 3)" wall)")
    done
    b_sum=$(min_of "${t_sum[@]}") b_rh=$(min_of "${t_rh[@]}") b_f1=$(min_of "${t_f1[@]}")
    b_om=$(min_of "${t_om[@]}") b_os=$(min_of "${t_os[@]}") b_f5=$(min_of "${t_f5[@]}")
    slower=$(max_of "$b_om" "$b_os")
    printf '%-40s %8s s\n' "md5sum" "$b_sum" "rhash --md5 --sha1 --crc32" "$b_rh" \
        "openssl dgst -md5" "$b_om" "openssl dgst -sha512" "$b_os" \
        "flow MD5 + SHA-1 + CRC-32" "$b_f1" "flow MD5 + SHA-512 + CRC-32" "$b_f5"
    printf 'flow(MD5,SHA-1,CRC-32) / md5sum        %s  (<= 1.0: %s)\n' \
        "$(ratio "$b_f1" "$b_sum")" "$(verdict "$b_f1" "<=" "$b_sum")"
    printf 'flow(MD5,SHA-1,CRC-32) / rhash         %s  (<= 0.6: %s)\n' \
        "$(ratio "$b_f1" "$b_rh")" "$(verdict "$b_f1" "<=" "0.6 * $b_rh")"
    printf 'flow(MD5,SHA-512,CRC-32) / slower dgst %s  (<= 1.1: %s)\n' \
        "$(ratio "$b_f5" "$slower")" "$(verdict "$b_f5" "<=" "1.1 * $slower")"
    "$flow" "$file" 2>/dev/null | tail -3

    # The GUI thread's longest stall: MD5 on this file (worst of the rounds
    # above), MD2 on its first 256 MiB.
    small=/tmp/quorbix-bench-256m.bin
    if [ ! -f "$small" ] || [ "$(stat -c %s "$small")" -ne 268435456 ]; then
        head -c 268435456 "$file" >"$small"
    fi
    stall_md5=$(max_of "${stalls[@]}")
    stall_md2=$(flow_field "$(flow_line "$small" --md 2)" stall)
    printf 'longest GUI stall, MD5 on %s bytes:  %6s ms  (< 50: %s)\n' "$size" "$stall_md5" \
        "$(verdict "$stall_md5" "<" 50)"
    printf 'longest GUI stall, MD2 on 268435456 bytes: %6s ms  (< 50: %s)\n' "$stall_md2" \
        "$(verdict "$stall_md2" "<" 50)"

    big=/tmp/quorbix-bench-4g-sparse.bin
    [ -f "$big" ] || truncate -s 4G "$big"
    flow_rss=$(/usr/bin/time -v "$flow" "$big" 2>&1 >/dev/null |
        awk -F: '/Maximum resident set size/ {gsub(/ /,"",$2); print $2}')
    printf 'flow peak RSS on a 4 GiB file: %s KiB (under 80 MiB: %s)\n' "$flow_rss" \
        "$(verdict "$flow_rss" "<" 81920)"
fi
if [ "${SKIP_FLOW:-0}" != 1 ] && [ "${SKIP_COLD:-0}" != 1 ]; then
    echo
    echo "== cold reads: the flow with the page cache dropped against warm and md5sum cold, medians of 3"
    if ! drop_caches; then
        echo "skipped: cannot drop the page cache (needs root and a writable /proc/sys/vm/drop_caches)"
    else
        cold_file=/tmp/quorbix-bench-2g.bin
        random_file "$cold_file" 2147483648
        c_flow=() c_flow_in=() w_flow=() w_flow_in=() c_sum=() c_cat=()
        for _ in 1 2 3; do
            drop_caches
            c_cat+=("$(wall_time cat "$cold_file")")
            drop_caches
            c_sum+=("$(wall_time md5sum "$cold_file")")
            drop_caches
            start=$(date +%s.%N)
            line=$(flow_line "$cold_file")
            c_flow+=("$(echo "$(date +%s.%N) - $start" | bc -l)")
            c_flow_in+=("$(flow_field "$line" wall)")
            cat "$cold_file" >/dev/null
            start=$(date +%s.%N)
            line=$(flow_line "$cold_file")
            w_flow+=("$(echo "$(date +%s.%N) - $start" | bc -l)")
            w_flow_in+=("$(flow_field "$line" wall)")
        done
        m_cat=$(median_of "${c_cat[@]}") m_sum=$(median_of "${c_sum[@]}")
        m_cf=$(median_of "${c_flow[@]}") m_wf=$(median_of "${w_flow[@]}")
        printf '%-52s %8.3f s\n' "cat, cold" "$m_cat" "md5sum, cold" "$m_sum" \
            "flow MD5 + SHA-1 + CRC-32, cold (launch to result)" "$m_cf" \
            "flow MD5 + SHA-1 + CRC-32, warm (launch to result)" "$m_wf" \
            "  the same inside the flow, cold" "$(median_of "${c_flow_in[@]}")" \
            "  the same inside the flow, warm" "$(median_of "${w_flow_in[@]}")"
        printf 'flow cold / flow warm       %s  (<= 1.15: %s)\n' \
            "$(ratio "$m_cf" "$m_wf")" "$(verdict "$m_cf" "<=" "1.15 * $m_wf")"
        printf 'flow cold / md5sum cold     %s  (<= 0.75: %s)\n' \
            "$(ratio "$m_cf" "$m_sum")" "$(verdict "$m_cf" "<=" "0.75 * $m_sum")"
        cat "$file" >/dev/null # the sections below start warm again
    fi
fi

[ "${SKIP_ENGINES:-0}" = 1 ] && { echo "CPUs busy after the run: $(busy_percent)% (ours excluded)"; exit 0; }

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
