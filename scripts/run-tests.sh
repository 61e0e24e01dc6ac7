#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test, then builds
# the threading tests with ThreadSanitizer and runs them (ctest -L threads).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${LECTRA_TEST_BUILD_DIR:-build-test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLECTRA_SANITIZE=ON -DLECTRA_BENCH=ON
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

# ThreadSanitizer: only what the tests labelled `threads` need.
tsan=${LECTRA_TSAN_BUILD_DIR:-build-tsan}
cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLECTRA_TSAN=ON
cmake --build "$tsan" --target engine_thread_tests
ctest --test-dir "$tsan" --output-on-failure -L threads -j "$(nproc)"
