# What Debian 12's emscripten (3.1.6) needs on this Node (20): the optimiser's
# acorn from Debian's node modules, and Node without its experimental fetch,
# under which every configure-time try-run exits with code 9. Sourced by the
# web build scripts.
export NODE_PATH=/usr/share/nodejs
export GLIMMORA_NODE="/usr/bin/node;--no-experimental-fetch"
if ! command -v emcc >/dev/null; then
  echo "emscripten is not installed: apt-get install emscripten" >&2
  exit 1
fi
