#!/usr/bin/env bash
# Runs clang-tidy (checks in the top-level .clang-tidy) over our sources and
# fails on any finding.
#   scripts/tidy.sh [PATH...]     default: src (every .cpp below it, and the
#                                 headers of src they include)
#   BUILD_DIR=...   the build whose compile_commands.json is used (default
#                   build/test; configured here when it has none)
#   JOBS=N          clang-tidy processes at a time (default: the number of CPUs)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
build_dir=${BUILD_DIR:-build/test}
jobs=${JOBS:-$(nproc)}

scripts/install-deps.sh clang-tidy

# Configuring is enough: the only generated header the sources include
# (Version.h) is written by CMake itself.
if [ ! -f "$build_dir/compile_commands.json" ]; then
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi

paths=("$@")
[ ${#paths[@]} -gt 0 ] || paths=(src)
files=()
for path in "${paths[@]}"; do
    [ -e "$path" ] || { echo "tidy: no such path: $path" >&2; exit 1; }
    while IFS= read -r file; do
        files+=("$here/$file")
    done < <(find "$path" -name '*.cpp' | sort)
done
[ ${#files[@]} -gt 0 ] || { echo "tidy: no .cpp files in ${paths[*]}" >&2; exit 1; }

# Each file as a whole-path pattern for run-clang-tidy, dots escaped.
patterns=()
for file in "${files[@]}"; do
    patterns+=("^${file//./\\.}\$")
done

echo "tidy: ${#files[@]} files in ${paths[*]}"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
run-clang-tidy -p "$build_dir" -j "$jobs" -quiet "${patterns[@]}" \
    >"$log" 2>&1 || status=$?
# Only the findings, each once (a header's shows for every file including it),
# without the colours that run-clang-tidy asks for.
findings=$(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '^/.*: (warning|error): ' | sort -u || true)
if [ "$status" -ne 0 ] || [ -n "$findings" ]; then
    if [ -n "$findings" ]; then
        echo "$findings"
        echo "tidy: $(wc -l <<<"$findings") findings" >&2
    else
        cat "$log" >&2
        echo "tidy: clang-tidy failed" >&2
    fi
    exit 1
fi
echo "tidy: no findings"
