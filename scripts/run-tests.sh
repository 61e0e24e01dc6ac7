#!/usr/bin/env bash
# Builds everything and runs every test. By default the build is Debug with AddressSanitizer and
# UndefinedBehaviorSanitizer, followed by the threading tests built with ThreadSanitizer (ctest -L threads);
# LECTRA_BUILD_TYPE=Release (or RelWithDebInfo) builds that configuration without sanitizers.
# LECTRA_TEST_BUILD_DIR names the build folder (build-test), LECTRA_TSAN_BUILD_DIR the ThreadSanitizer one.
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

if [ "$type" = Debug ]; then
	# ThreadSanitizer: only what the tests labelled `threads` need.
	tsan=${LECTRA_TSAN_BUILD_DIR:-build-tsan}
	cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLECTRA_TSAN=ON
	cmake --build "$tsan" --target engine_thread_tests
	ctest --test-dir "$tsan" --output-on-failure -L threads -j "$(nproc)"
fi
