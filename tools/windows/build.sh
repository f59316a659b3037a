#!/usr/bin/env bash
# One command from a clean clone to build-windows/glimmora.exe, the same
# program as the screen saver build-windows/glimmora.scr, their installer
# build-windows/glimmora-VERSION-windows-x64-setup.exe (NSIS, see
# packaging/windows/glimmora.nsi), and the cross-built unit tests
# (build-windows/tests/glimmora_tests.exe): builds the
# static libjpeg and libpng once, then configures and builds with mingw-w64.
#
#   tools/windows/build.sh [BUILD_DIR]     (default: build-windows)
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(realpath -m "${1:-$repo/build-windows}")
jobs=${GLIMMORA_JOBS:-2}

"$repo/tools/windows/fetch-and-build-libs.sh" "$build/deps"
cmake -S "$repo" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DGLIMMORA_WINDOWS_DEPS="$build/deps/prefix"
cmake --build "$build" -j "$jobs"
echo "Built $build/glimmora.exe, $build/glimmora.scr and their installer in $build"
