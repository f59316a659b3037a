#!/usr/bin/env bash
# Builds static zlib, libjpeg-turbo and libpng for WebAssembly with Debian's
# emscripten from Debian's own source packages (emscripten's ports download
# at build time, which a machine without the wider network cannot).
#
#   build-libs.sh [DEPS_DIR]     (default: build-web/deps)
#
# The libraries are installed into DEPS_DIR/prefix; once that holds a
# finished build the script does nothing.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
deps=${1:-$repo/build-web/deps}
mkdir -p "$deps"
deps=$(cd "$deps" && pwd)
prefix=$deps/prefix
stamp=$prefix/.complete
jobs=${GLIMMORA_JOBS:-2}
. "$repo/tools/web/emscripten-env.sh"

if [[ -f $stamp ]]; then
  echo "WebAssembly libraries already built in $prefix"
  exit 0
fi
started=$(date +%s)
. "$repo/tools/debian-sources.sh"

codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
writeSourceList "$deps/apt"
privateApt "$deps/apt" -q update
rm -rf "$deps/src"
mkdir -p "$deps/src"
# zlib and libpng from the release suite itself, whose files the security
# mirror does not always carry.
(cd "$deps/src" && privateApt "$deps/apt" -q source "zlib${codename:+/$codename}" \
  libjpeg-turbo "libpng1.6${codename:+/$codename}")

sourceDir() {
  find "$deps/src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n 1
}
zlibSource=$(sourceDir zlib)
jpegSource=$(sourceDir libjpeg-turbo)
pngSource=$(sourceDir libpng1.6)
if [[ -z $zlibSource || -z $jpegSource || -z $pngSource ]]; then
  echo "apt-get source did not unpack the three libraries into $deps/src" >&2
  exit 1
fi

rm -rf "$deps/build" "$prefix"
mkdir -p "$deps/build" "$prefix"
buildStatic() {
  local name=$1 source=$2
  shift 2
  emcmake cmake -S "$source" -B "$deps/build/$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" "-DCMAKE_CROSSCOMPILING_EMULATOR=$GLIMMORA_NODE" "$@" \
    >"$deps/build-$name.log"
  cmake --build "$deps/build/$name" -j "$jobs" >>"$deps/build-$name.log"
  cmake --install "$deps/build/$name" >>"$deps/build-$name.log"
}

# zlib by its own configure script, static only.
(cd "$zlibSource" && CHOST= emconfigure ./configure --static --prefix="$prefix" \
  >"$deps/build-zlib.log" && emmake make -j "$jobs" libz.a >>"$deps/build-zlib.log" &&
  emmake make install >>"$deps/build-zlib.log")
buildStatic jpeg "$jpegSource" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
  -DWITH_SIMD=OFF
buildStatic png "$pngSource" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
printf '%s\n' "$(basename "$zlibSource")" "$(basename "$jpegSource")" \
  "$(basename "$pngSource")" >"$stamp"
echo "Built $(basename "$zlibSource"), $(basename "$jpegSource") and $(basename "$pngSource")" \
  "into $prefix in $(($(date +%s) - started)) s"
