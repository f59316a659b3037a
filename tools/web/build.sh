#!/usr/bin/env bash
# One command from a clean clone to the page: builds the static libraries
# once (build-libs.sh), then the scene and its web host with Debian's
# emscripten, and writes BUILD_DIR/index.html, glimmora.js and glimmora.wasm
# with the page's manifest, icons and service worker.
# Serve that folder (python3 -m http.server -d build-web) and open it.
#
#   tools/web/build.sh [BUILD_DIR]     (default: build-web)
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(realpath -m "${1:-$repo/build-web}")
jobs=${GLIMMORA_JOBS:-2}
. "$repo/tools/web/emscripten-env.sh"

"$repo/tools/web/build-libs.sh" "$build/deps"
emcmake cmake -S "$repo" -B "$build/cmake" -DCMAKE_BUILD_TYPE=Release \
  -DGLIMMORA_WEB_DEPS="$build/deps/prefix" "-DCMAKE_CROSSCOMPILING_EMULATOR=$GLIMMORA_NODE" \
  >"$build/configure.log"
cmake --build "$build/cmake" -j "$jobs" --target glimmora
cp "$build/cmake/glimmora.js" "$build/cmake/glimmora.wasm" "$build/cmake/service-worker.js" \
  "$build/cmake/icon-192.png" "$build/cmake/icon-512.png" "$repo/app/web/index.html" \
  "$repo/app/web/manifest.webmanifest" "$build/"
echo "Built $build/index.html, glimmora.js ($(stat -c %s "$build/glimmora.js") bytes)" \
  "and glimmora.wasm ($(stat -c %s "$build/glimmora.wasm") bytes)"
