#!/usr/bin/env bash
# Runs the core tests (engines, platform, settings, workflow and the fault
# tests: everything CTest labels `core`) under Valgrind's memcheck; fails on
# any memory error or leak.
#   scripts/valgrind-engines.sh
#   BUILD_DIR=...   build folder (default build/valgrind)
# The multi-GiB tests (label `slow`) are left out: under memcheck they would
# take hours.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
build_dir=${BUILD_DIR:-build/valgrind}

scripts/install-deps.sh valgrind

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORBIX_BENCH=OFF \
    -DQUORBIX_WERROR="${WERROR:-OFF}" >/dev/null
cmake --build "$build_dir" --target core_tests

# The tests to run, by label, as one gtest filter: CTest names each test of
# core_tests by its gtest name. One Valgrind process runs them all.
mapfile -t tests < <(ctest --test-dir "$build_dir" -N -L core -LE 'gui|slow' |
    sed -n 's/^ *Test *#[0-9]*: //p')
if [ ${#tests[@]} -eq 0 ]; then
    echo "valgrind-engines: CTest lists no test labelled core" >&2
    exit 1
fi
filter=$(IFS=:; echo "${tests[*]}")
echo "valgrind-engines: ${#tests[@]} tests labelled core"

# The dynamic loader's own strncmp reads whole words past the end of short
# strings it has just copied; that is glibc's, known and harmless, and shows
# whenever iconv loads a character-set module.
suppressions=$(mktemp)
trap 'rm -f "$suppressions"' EXIT
cat >"$suppressions" <<'SUPP'
{
   dynamic-loader-strncmp-reads-words
   Memcheck:Addr8
   fun:strncmp
   fun:is_dst
}
SUPP

valgrind --tool=memcheck --error-exitcode=1 --leak-check=full --quiet \
    --suppressions="$suppressions" "$build_dir/tests/core_tests" --gtest_filter="$filter"
echo "valgrind-engines: no memory errors or leaks"
