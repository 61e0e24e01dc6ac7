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
/usr/bin/python3 -c "import PIL" 2>/dev/null || need+=(python3-pil)
/usr/bin/python3 -c "import numpy" 2>/dev/null || need+=(python3-numpy)
/usr/bin/python3 -c "import cv2" 2>/dev/null || need+=(python3-opencv)
[ -f /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ] || need+=(fonts-dejavu-core)
if [ ${#need[@]} -gt 0 ]; then
	export DEBIAN_FRONTEND=noninteractive
	apt-get update -qq
	apt-get install -y -qq "${need[@]}"
fi
