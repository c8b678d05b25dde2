#!/usr/bin/env bash
# Builds everything and runs every test through CTest.
#   ./test.sh              normal build (build/test)
#   BUILD_DIR=... SANITIZE=ON ./test.sh   sanitizer build
#   WERROR=ON ./test.sh    warnings fail the build (CI does this)
#   CTEST_LABELS_EXCLUDE='slow' ./test.sh   leave out tests by CTest label
#                          (labels: core, slow, gui, packaging, tree)
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
build_dir=${BUILD_DIR:-build/test}
sanitize=${SANITIZE:-OFF}
werror=${WERROR:-OFF}
# ccache, where installed, makes a rebuild after a fresh clone quick.
cache=()
if command -v ccache >/dev/null; then
    cache=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORBIX_SANITIZE="$sanitize" \
    -DQUORBIX_WERROR="$werror" "${cache[@]}" >/dev/null
cmake --build "$build_dir"
export QT_QPA_PLATFORM=offscreen
exclude=()
[ -z "${CTEST_LABELS_EXCLUDE:-}" ] || exclude=(-LE "$CTEST_LABELS_EXCLUDE")
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" "${exclude[@]}"
