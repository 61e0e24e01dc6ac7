#!/usr/bin/env bash
# Installs the build and test dependencies that a fresh Debian machine may lack, and says which. Needs
# nothing (and no root) when everything is present; otherwise runs apt-get, through sudo when not root.
set -euo pipefail
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
command -v nm >/dev/null && command -v readelf >/dev/null || need+=(binutils)
command -v pkg-config >/dev/null || need+=(pkg-config)
[ -x /usr/bin/python3 ] || need+=(python3)
# The Java bridges are built when a JDK is found; the tests build them.
command -v javac >/dev/null || need+=(openjdk-17-jdk-headless)
[ -f /usr/include/zlib.h ] || need+=(zlib1g-dev)
[ -f /usr/include/yaml.h ] || need+=(libyaml-dev)
[ -f /usr/include/hwy/highway.h ] || need+=(libhwy-dev)
# Peers the benchmarks compare with.
[ -f /usr/include/libyuv.h ] || need+=(libyuv-dev)
[ -f /usr/include/opencv4/opencv2/imgproc.hpp ] || need+=(libopencv-imgproc-dev)
[ -d /usr/include/gtest ] || need+=(libgtest-dev)
[ -d /usr/include/gmock ] || need+=(libgmock-dev)
[ -d /usr/include/benchmark ] || need+=(libbenchmark-dev)
command -v tiffcp >/dev/null || need+=(libtiff-tools)
command -v zint >/dev/null || need+=(zint)
command -v qrencode >/dev/null || need+=(qrencode)
command -v dmtxwrite >/dev/null || need+=(dmtx-utils)
[ -d /usr/include/ZXing ] || need+=(libzxing-dev)
# zxing-cpp judges the decode rates (bench/engine/Barcode/decode_rates.py).
/usr/bin/python3 -c "import zxingcpp" 2>/dev/null || need+=(python3-zxing-cpp)
/usr/bin/python3 -c "import PIL" 2>/dev/null || need+=(python3-pil)
/usr/bin/python3 -c "import numpy" 2>/dev/null || need+=(python3-numpy)
/usr/bin/python3 -c "import cv2" 2>/dev/null || need+=(python3-opencv)
# SciPy judges hulls and connected areas; scikit-learn trains the binarizer's text-line classifier.
/usr/bin/python3 -c "import scipy" 2>/dev/null || need+=(python3-scipy)
/usr/bin/python3 -c "import sklearn" 2>/dev/null || need+=(python3-sklearn)
# PyTorch and xgboost train the toolkit's models (tools/train); xgboost's C library is the tree benchmark's peer.
/usr/bin/python3 -c "import torch" 2>/dev/null || need+=(python3-torch)
/usr/bin/python3 -c "import xgboost" 2>/dev/null || need+=(python3-xgboost)
[ -f /usr/include/xgboost/c_api.h ] || need+=(libxgboost-dev)
[ -f /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ] || need+=(fonts-dejavu-core)
[ -f /usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf ] || need+=(fonts-droid-fallback)
# The image file formats: libpng, libjpeg-turbo, libtiff, giflib.
[ -f /usr/include/png.h ] || need+=(libpng-dev)
[ -f /usr/include/jpeglib.h ] || need+=(libjpeg62-turbo-dev)
[ -n "$(ls /usr/include/tiffio.h /usr/include/*/tiffio.h 2>/dev/null)" ] || need+=(libtiff-dev)
[ -f /usr/include/gif_lib.h ] || need+=(libgif-dev)
# Independent writers and judges of image files in the tests.
command -v djpeg >/dev/null || need+=(libjpeg-turbo-progs)
[ -x /usr/bin/convert ] || need+=(imagemagick)
command -v zbarimg >/dev/null || need+=(zbar-tools)
# Judges of the PDF files the imaging SDK writes.
command -v qpdf >/dev/null || need+=(qpdf)
command -v pdfimages >/dev/null && command -v pdftoppm >/dev/null && command -v pdfinfo >/dev/null || need+=(poppler-utils)
# Layout analysis benchmark: a peer's page layout on the same rendered pages.
command -v tesseract >/dev/null || need+=(tesseract-ocr)
# The formatting check (scripts/check-format.sh), and Clang with libFuzzer for the fuzz stage.
command -v clang-format >/dev/null || need+=(clang-format)
command -v clang++ >/dev/null || need+=(clang)
[ -n "$(ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-*.a 2>/dev/null)" ] || need+=(libclang-rt-dev)
# Compiler cache: repeated builds of the same sources (CI runs, the three configurations) compile once.
command -v ccache >/dev/null || need+=(ccache)
if [ ${#need[@]} -eq 0 ]; then
	exit 0
fi
echo "install-deps: installing ${need[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
	command -v sudo >/dev/null || { echo "install-deps: run as root to install ${need[*]}" >&2; exit 1; }
	sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
