#!/usr/bin/env bash
# Installs the built kit under a prefix and uses it as a user would: every installed header compiles on its
# own, the libraries carry their SONAME and no build-tree RUNPATH, an outside CMake project finds the kit
# with find_package(Lectra), and a plain compiler call builds with pkg-config. Both programs create and
# destroy an engine session.
set -euo pipefail

while [ $# -gt 0 ]; do
	case "$1" in
	--build) build=$2 ;;
	--prefix) prefix=$2 ;;
	--work) work=$2 ;;
	--cmake) cmake=$2 ;;
	--generator) generator=$2 ;;
	--cc) cc=$2 ;;
	--cxx) cxx=$2 ;;
	--flags) flags=$2 ;;
	--version) version=$2 ;;
	--readelf) readelf=$2 ;;
	*) echo "unknown argument $1" >&2; exit 2 ;;
	esac
	shift 2
done
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAILED: $*" >&2; exit 1; }

rm -rf "$prefix" "$work"
mkdir -p "$work"
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }
lib=$prefix/lib
major=${version%%.*}
IFS=. read -r v1 v2 v3 _ <<<"$version"

# 1. The libraries: versioned files, SONAME lib<name>.so.<major>, no RUNPATH into the build tree.
for name in lectra pixolo scenra kitora ZeltObj Corvin VelmoraZLib Dravon ZML; do
	file=$lib/lib$name.so.$v1.$v2.$v3
	[ -f "$file" ] || fail "$file is not installed"
	[ -L "$lib/lib$name.so" ] || fail "lib$name.so (the link name) is not installed"
	soname=$("$readelf" -d "$file" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
	[ "$soname" = "lib$name.so.$major" ] || fail "lib$name has SONAME '$soname', expected lib$name.so.$major"
done
for file in "$lib"/*.so* "$prefix"/bin/*; do
	[ -f "$file" ] && [ ! -L "$file" ] || continue
	paths=$("$readelf" -d "$file" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]/\2/p')
	case "$paths" in
	*"$build"* | *"$(dirname "$build")"*) fail "$file has a build-tree RUNPATH: $paths" ;;
	esac
done
[ -f "$lib/cmake/Lectra/LectraConfig.cmake" ] || fail "no CMake package"
for pc in lectra pixolo kitora; do
	[ -f "$lib/pkgconfig/$pc.pc" ] || fail "no $pc.pc"
done

# 2. Every installed header compiles on its own: the C interface as C and C++, the others as C++.
cd "$work"
check_header() { # relative path; compilers and prefix in the environment
	local name=${1//\//_}
	printf '#include <%s>\n' "$1" >"headers/$name.cpp"
	"$CXX" -std=c++17 -fsyntax-only -Wall -Wextra -Werror -I"$PREFIX/include" "headers/$name.cpp" ||
		{ echo "FAILED: $1 does not compile on its own as C++" >&2; return 1; }
	case "$1" in
	Lectra/*)
		printf '#include <%s>\nint main(void) { return 0; }\n' "$1" >"headers/$name.c"
		"$CC" -std=c99 -fsyntax-only -Wall -Wextra -Werror -pedantic -I"$PREFIX/include" "headers/$name.c" ||
			{ echo "FAILED: $1 does not compile on its own as C" >&2; return 1; }
		;;
	esac
}
export -f check_header
mkdir -p headers
(cd "$prefix/include" && find . -name '*.h' | sed 's|^\./||' | sort) |
	CC=$cc CXX=$cxx PREFIX=$prefix xargs -P 3 -I{} bash -c 'check_header "$1"' _ {} ||
	fail "installed headers that do not compile on their own"

# 3. An outside CMake project: find_package(Lectra) and Lectra::lectra.
export LD_LIBRARY_PATH=$lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
"$cmake" -S "$here/consumer" -B "$work/cmake-build" -G "$generator" -DCMAKE_PREFIX_PATH="$prefix" \
	-DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
	-DCMAKE_EXE_LINKER_FLAGS="$flags" >"$work/consumer-configure.log" ||
	{ cat "$work/consumer-configure.log"; fail "the outside project does not configure"; }
"$cmake" --build "$work/cmake-build" >"$work/consumer-build.log" ||
	{ cat "$work/consumer-build.log"; fail "the outside project does not build"; }
"$work/cmake-build/session" || fail "the find_package program"
"$work/cmake-build/imaging" || fail "the imaging program"

# 4. A plain compiler call with pkg-config.
export PKG_CONFIG_PATH=$lib/pkgconfig
[ "$(pkg-config --modversion lectra)" = "$v1.$v2.$v3" ] || fail "lectra.pc has version $(pkg-config --modversion lectra)"
# shellcheck disable=SC2046,SC2086
"$cc" $flags -o "$work/session-pc" "$here/consumer/session.c" $(pkg-config --cflags --libs lectra) ||
	fail "the pkg-config build"
"$work/session-pc" || fail "the pkg-config program"
pkg-config --cflags --libs kitora >/dev/null || fail "kitora.pc does not resolve"
echo "installed kit works"
