#!/usr/bin/env bash
# Installs the build and test dependencies that a fresh machine of this kind may lack.
set -euo pipefail
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
command -v javac >/dev/null || need+=(openjdk-17-jdk-headless)
[ -f /usr/include/zlib.h ] || need+=(zlib1g-dev)
[ -f /usr/include/yaml.h ] || need+=(libyaml-dev)
[ -d /usr/include/gtest ] || need+=(libgtest-dev)
[ -d /usr/include/gmock ] || need+=(libgmock-dev)
[ -d /usr/include/benchmark ] || need+=(libbenchmark-dev)
command -v pkg-config >/dev/null || need+=(pkg-config)
command -v tiffcp >/dev/null || need+=(libtiff-tools)
# The image file formats: libpng, libjpeg-turbo, libtiff, giflib.
[ -f /usr/include/png.h ] || need+=(libpng-dev)
[ -f /usr/include/jpeglib.h ] || need+=(libjpeg62-turbo-dev)
ls /usr/include/tiffio.h /usr/include/*/tiffio.h >/dev/null 2>&1 || need+=(libtiff-dev)
[ -f /usr/include/gif_lib.h ] || need+=(libgif-dev)
# Independent writers and judges of image files in the tests.
command -v djpeg >/dev/null || need+=(libjpeg-turbo-progs)
[ -x /usr/bin/convert ] || need+=(imagemagick)
command -v zint >/dev/null || need+=(zint)
command -v qrencode >/dev/null || need+=(qrencode)
command -v dmtxwrite >/dev/null || need+=(dmtx-utils)
command -v zbarimg >/dev/null || need+=(zbar-tools)
[ -d /usr/include/ZXing ] || need+=(libzxing-dev)
/usr/bin/python3 -c "import PIL" 2>/dev/null || need+=(python3-pil)
/usr/bin/python3 -c "import numpy" 2>/dev/null || need+=(python3-numpy)
[ -f /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ] || need+=(fonts-dejavu-core)
if [ ${#need[@]} -gt 0 ]; then
	export DEBIAN_FRONTEND=noninteractive
	apt-get update -qq
	apt-get install -y -qq "${need[@]}"
fi
