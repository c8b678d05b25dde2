#!/usr/bin/env bash
# Runs the engine and platform core tests (and the file fault tests) under
# Valgrind's memcheck; fails on any memory error or leak.
#   scripts/valgrind-engines.sh
#   BUILD_DIR=...   build folder (default build/valgrind)
# The multi-GiB tests are left out: under memcheck they would take hours.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
build_dir=${BUILD_DIR:-build/valgrind}

scripts/install-deps.sh
if ! command -v valgrind >/dev/null; then
    echo "valgrind-engines: installing valgrind"
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends valgrind
fi

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORBIX_BENCH=OFF >/dev/null
cmake --build "$build_dir" --target core_tests

# The suites of the engine, platform and file fault tests, named from their sources.
suites=$(grep -ho '^TEST[_FP]*([A-Za-z0-9_]*' tests/engines/*_test.cpp tests/platform/*_test.cpp \
    tests/faults/FileChangesWhileHashing_test.cpp | sed 's/.*(//' | grep -vx BigFile | sort -u)
filter="$(printf '%s.*:' $suites)-BigFile.*"
echo "valgrind-engines: --gtest_filter=$filter"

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
