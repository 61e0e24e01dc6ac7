#!/usr/bin/env bash
# Builds the libraries and the lectra tool in release mode and runs the tool on the sample files: what each
# image file holds, and a camera frame turned into a PNG image through the engine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DLECTRA_TESTS=OFF
cmake --build build --target lectra_tool lectra_sample
./build/bin/lectra_sample
echo
echo "lectra info samples/data/*.{jpg,png,tif}"
./build/bin/lectra info samples/data/*.jpg samples/data/*.png samples/data/*.tif
echo
echo "lectra nv21 --size 160x120 --rotation 1 samples/data/camera-frame-160x120.nv21 -o build/camera-frame.png"
./build/bin/lectra nv21 --json --size 160x120 --rotation 1 samples/data/camera-frame-160x120.nv21 -o build/camera-frame.png
./build/bin/lectra info --json build/camera-frame.png
