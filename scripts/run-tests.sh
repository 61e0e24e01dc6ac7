#!/usr/bin/env bash
# Builds everything and runs every test. By default the build is Debug with AddressSanitizer and
# UndefinedBehaviorSanitizer; LECTRA_BUILD_TYPE=Release (or RelWithDebInfo) builds that configuration
# without sanitizers. LECTRA_TEST_BUILD_DIR names the build folder (build-test).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${LECTRA_TEST_BUILD_DIR:-build-test}
type=${LECTRA_BUILD_TYPE:-Debug}
if [ "$type" = Debug ]; then
	options=(-DLECTRA_SANITIZE=ON -DLECTRA_BENCH=ON)
else
	options=(-DLECTRA_SANITIZE=OFF)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${options[@]}"
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
