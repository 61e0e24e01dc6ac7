#!/usr/bin/env bash
# Builds everything and runs every test. By default the build is Debug with AddressSanitizer and
# UndefinedBehaviorSanitizer, followed by the threading tests built with ThreadSanitizer (ctest -L threads);
# LECTRA_BUILD_TYPE=Release (or RelWithDebInfo) builds that configuration without sanitizers.
# LECTRA_TEST_BUILD_DIR names the build folder (build-test), LECTRA_TSAN_BUILD_DIR the ThreadSanitizer one.
# When Clang is present, the Debug run also builds the fuzz targets (LECTRA_FUZZ_BUILD_DIR, build-fuzz) and
# runs each for LECTRA_FUZZ_SECONDS over its corpus (0, the default, skips them).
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

# The fuzz stage is a fourth build of the libraries and its findings depend on chance, so it runs when
# LECTRA_FUZZ_SECONDS asks for it; every build replays the committed corpora (`ctest -L fuzz`).
fuzz_seconds=${LECTRA_FUZZ_SECONDS:-0}
if [ "$type" = Debug ] && command -v clang++ >/dev/null && [ "$fuzz_seconds" != 0 ]; then
	# libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer: only the fuzz targets are built. New
	# inputs go to a scratch folder; the committed corpus is only read. A finding (undefined behaviour
	# included) stops the run with the input that caused it in the fuzz build folder. libFuzzer's own C++
	# runtime is loaded before the sanitizer's, which is harmless here, so that order check is off.
	fuzz=${LECTRA_FUZZ_BUILD_DIR:-build-fuzz}
	CC=clang CXX=clang++ cmake -S . -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLECTRA_FUZZ=ON
	root=$PWD
	targets=$(cd tests/fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//')
	# shellcheck disable=SC2086
	cmake --build "$fuzz" --target $targets
	for target in $targets; do
		reader=${target#fuzz_}
		mkdir -p "$fuzz/corpus/$reader"
		log=$fuzz/$target.log
		if ! (cd "$fuzz" && ASAN_OPTIONS=verify_asan_link_order=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 "bin/$target" -max_total_time="$fuzz_seconds" -timeout=10 \
			-rss_limit_mb=2048 -print_final_stats=1 "corpus/$reader" "$root/tests/fuzz/corpus/$reader") >"$log" 2>&1; then
			cat "$log"
			echo "$target found a fault; the input is in $fuzz"
			exit 1
		fi
		echo "$target: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$') executions"
	done
fi
