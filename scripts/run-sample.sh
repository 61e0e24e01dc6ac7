#!/usr/bin/env bash
# Builds the libraries and the lectra tool in release mode and runs the tool on the sample files: what each
# image file holds, a camera frame turned into a PNG image through the engine, the barcodes read from the
# barcode samples, and the scanned page and the document photo binarized and deskewed.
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
echo
echo "lectra barcode samples/data/barcode-*.png"
./build/bin/lectra barcode samples/data/barcode-*.png
echo
echo "lectra preprocess samples/data/{scanned-page.tif,document-photo.jpg} -o build/*-1bit.png"
./build/bin/lectra preprocess samples/data/scanned-page.tif -o build/scanned-page-1bit.png
./build/bin/lectra preprocess --json samples/data/document-photo.jpg -o build/document-photo-1bit.png
