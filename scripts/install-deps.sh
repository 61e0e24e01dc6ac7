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
[ -d /usr/include/gtest ] || need+=(libgtest-dev)
[ -d /usr/include/gmock ] || need+=(libgmock-dev)
[ -d /usr/include/benchmark ] || need+=(libbenchmark-dev)
command -v tiffcp >/dev/null || need+=(libtiff-tools)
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
