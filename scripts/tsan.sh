#!/usr/bin/env bash
# The tests that run file passes on worker threads, under ThreadSanitizer:
# the pass runner, the three-pass run and its replay (GetHash_File and the
# CRC pass, through tests/support/FileRun.h), the file work and the passes
# it takes over from before its window existed, the file access
# and file-change faults, the main window's file flow and worker tests, the
# file list's walk, its pool of readers and its window, and the workers'
# wake-up of the window. Any report fails the test (TSan's exit status);
# there are no suppressions.
#   scripts/tsan.sh          (build/tsan; BUILD_DIR overrides)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build_dir=${BUILD_DIR:-build/tsan}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORBIX_TSAN=ON -DQUORBIX_WERROR="${WERROR:-OFF}" \
    -DQUORBIX_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$build_dir" --target core_tests gui_tests
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" \
    -R '^((FilePassRunner|FileWorkTest|GetHash_File|cls_CRC32\.FilePass|FileAccess|FileChangesWhileHashing|FileFlowTest|WorkerRunTest|FileBatch|WalkBatchFiles|BatchFromChecksumList|BatchRun|FileListTest|WorkerWakeUpTest)\.|VerifyTest\.PassesStartedBefore)'
