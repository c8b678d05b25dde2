#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan+UBSan) and runs each on its
# checked-in seed corpus for SECONDS (default 600). Fails on any finding.
#   scripts/fuzz.sh [SECONDS]
#   BUILD_DIR=...     build folder (default build/fuzz)
#   FUZZ_PARALLEL=N   targets run at a time (default: the number of CPUs)
#   FUZZ_TARGETS="fuzz_CodePage ..."   a subset
# The corpus is copied to a scratch folder, so runs leave the repository as
# it was; what a run finds is kept in BUILD_DIR/findings, the logs in
# BUILD_DIR/logs.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
seconds=${1:-600}
build_dir=${BUILD_DIR:-build/fuzz}
parallel=${FUZZ_PARALLEL:-$(nproc)}
targets=(${FUZZ_TARGETS:-fuzz_ProfileFile fuzz_CommandLine fuzz_CodePage fuzz_MenuQuoting fuzz_ResultReport
    fuzz_TextDigestCache})

# With clang and libFuzzer's run time.
scripts/install-deps.sh clang libclang-rt-dev

CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORBIX_FUZZ=ON -DQUORBIX_TESTS=OFF -DQUORBIX_BENCH=OFF >/dev/null
cmake --build "$build_dir" --target "${targets[@]}"

# On tmpfs where there is one: the profile-file target writes a file per run.
if [ -w /dev/shm ]; then work=$(mktemp -d -p /dev/shm); else work=$(mktemp -d); fi
trap 'rm -rf "$work"' EXIT
logs="$build_dir/logs"
findings="$build_dir/findings"
mkdir -p "$logs" "$findings"

# Runs one target; its exit status is libFuzzer's (0: nothing found).
run_target() {
    local target=$1
    local corpus="$work/$target/corpus" artifacts="$work/$target/artifacts/"
    mkdir -p "$corpus" "$artifacts"
    cp -r "fuzz/corpus/$target/." "$corpus/"
    local status=0
    # Each target gets its own scratch folder for any files it writes.
    TMPDIR="$work/$target" "$build_dir/fuzz/$target" -max_total_time="$seconds" -timeout=30 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts" \
        "$corpus" >"$logs/$target.log" 2>&1 || status=$?
    if [ -n "$(ls -A "$artifacts")" ]; then
        cp "$artifacts"/* "$findings/"
        [ "$status" -ne 0 ] || status=1
    fi
    return "$status"
}

pids=()
names=()
failed=()
wait_one() {
    local i=$1
    local execs
    if wait "${pids[$i]}"; then
        execs=$(awk '/stat::number_of_executed_units/ {print $2}' "$logs/${names[$i]}.log")
        echo "fuzz: ${names[$i]}: no finding in ${seconds} s, ${execs:-?} runs"
    else
        echo "fuzz: ${names[$i]}: FINDING (log $logs/${names[$i]}.log, inputs in $findings)" >&2
        grep -m 5 -E "ERROR|SUMMARY|runtime error|deadly signal" "$logs/${names[$i]}.log" >&2 || true
        failed+=("${names[$i]}")
    fi
}
for target in "${targets[@]}"; do
    if [ ${#pids[@]} -ge "$parallel" ]; then
        wait_one 0
        pids=("${pids[@]:1}")
        names=("${names[@]:1}")
    fi
    run_target "$target" &
    pids+=($!)
    names+=("$target")
done
for i in "${!pids[@]}"; do
    wait_one "$i"
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz: findings in ${failed[*]}" >&2
    exit 1
fi
echo "fuzz: ${#targets[@]} passed, 0 failed"
