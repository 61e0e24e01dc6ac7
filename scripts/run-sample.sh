#!/usr/bin/env bash
# Builds the libraries in release mode and runs the sample program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DLECTRA_TESTS=OFF
cmake --build build --target lectra_sample
./build/bin/lectra_sample "$@"
