#!/usr/bin/env bash
# Fails when a C or C++ source differs from what .clang-format makes of it, and names the files.
# Fix with: git ls-files '*.c' '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
bad=$(git ls-files '*.c' '*.cpp' '*.h' | xargs -P"$(nproc)" -n50 clang-format --dry-run 2>&1 | grep -o '^[^:]*:[0-9]*:[0-9]*: warning' | cut -d: -f1 | sort -u || true)
if [ -n "$bad" ]; then
	echo "check-format: these files are not formatted as .clang-format says:" >&2
	echo "$bad" >&2
	exit 1
fi
echo "check-format: all sources formatted"
