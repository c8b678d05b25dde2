#!/usr/bin/env bash
# Builds everything and runs every test through CTest.
#   ./test.sh              normal build (build/test)
#   BUILD_DIR=... SANITIZE=ON ./test.sh   sanitizer build
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
build_dir=${BUILD_DIR:-build/test}
sanitize=${SANITIZE:-OFF}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORBIX_SANITIZE="$sanitize" >/dev/null
cmake --build "$build_dir"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
