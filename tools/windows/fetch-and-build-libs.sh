#!/usr/bin/env bash
# Builds static libjpeg-turbo and libpng for x86_64-w64-mingw32 from Debian's
# own source packages, fetched with the ordinary apt client through a private
# source list, so nothing under /etc/apt changes.
#
#   fetch-and-build-libs.sh [--fetch-only] [DEPS_DIR]
#
# DEPS_DIR defaults to build-windows/deps in the repository. The libraries are
# installed into DEPS_DIR/prefix; once that holds a finished build made with
# this script's flags the script does nothing, so rebuilding the executable
# never fetches them again. DEPS_DIR's path is kept out of the libraries, so
# the same sources give the same bytes wherever they are built.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
fetchOnly=0
if [[ ${1:-} == --fetch-only ]]; then
  fetchOnly=1
  shift
fi
deps=${1:-$repo/build-windows/deps}
mkdir -p "$deps"
deps=$(cd "$deps" && pwd)
prefix=$deps/prefix
stamp=$prefix/.complete
toolchain=$repo/cmake/mingw-w64-x86_64.cmake
sysroot=/usr/x86_64-w64-mingw32
jobs=${GLIMMORA_JOBS:-2}

# Recorded with a finished build: libraries built with other flags are built
# again.
cflags="-ffile-prefix-map=$deps=deps"
flagsLine="C flags: ${cflags//$deps/DEPS_DIR}"
if [[ $fetchOnly == 0 && -f $stamp ]] && grep -qxF "$flagsLine" "$stamp"; then
  echo "Windows libraries already built in $prefix"
  exit 0
fi
started=$(date +%s)

# writeSourceList and privateApt: the private source list and its apt-get.
. "$repo/tools/debian-sources.sh"

# Unpacks the source packages into DEPS/src; libpng comes from the release
# suite itself, whose files the security mirror does not always carry.
fetchSources() {
  local codename
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  writeSourceList "$deps/apt"
  privateApt "$deps/apt" -q update
  rm -rf "$deps/src"
  mkdir -p "$deps/src"
  (cd "$deps/src" && privateApt "$deps/apt" -q source libjpeg-turbo "libpng1.6${codename:+/$codename}")
}

sourceDir() {
  find "$deps/src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n 1
}

buildStatic() {
  local name=$1 source=$2
  shift 2
  cmake -S "$source" -B "$deps/build/$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_C_FLAGS="$cflags" "$@" \
    >"$deps/build-$name.log"
  cmake --build "$deps/build/$name" -j "$jobs" >>"$deps/build-$name.log"
  cmake --install "$deps/build/$name" >>"$deps/build-$name.log"
}

fetchSources
jpegSource=$(sourceDir libjpeg-turbo)
pngSource=$(sourceDir libpng1.6)
if [[ -z $jpegSource || -z $pngSource ]]; then
  echo "apt-get source did not unpack both libraries into $deps/src" >&2
  exit 1
fi
if [[ $fetchOnly == 1 ]]; then
  echo "Fetched $(basename "$jpegSource") and $(basename "$pngSource") in $(($(date +%s) - started)) s"
  exit 0
fi

rm -rf "$deps/build" "$prefix"
buildStatic jpeg "$jpegSource" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF
buildStatic png "$pngSource" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF -DZLIB_LIBRARY="$sysroot/lib/libz.a" -DZLIB_INCLUDE_DIR="$sysroot/include"
printf '%s\n%s\n%s\n' "$(basename "$jpegSource")" "$(basename "$pngSource")" "$flagsLine" >"$stamp"
echo "Built $(basename "$jpegSource") and $(basename "$pngSource") into $prefix in $(($(date +%s) - started)) s"
