#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${LECTRA_TEST_BUILD_DIR:-build-test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLECTRA_SANITIZE=ON -DLECTRA_BENCH=ON
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
