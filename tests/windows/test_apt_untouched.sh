#!/usr/bin/env bash
# Fetching the library sources leaves /etc/apt exactly as it was: the same
# files, links, modes and contents before and after a real apt-get update and
# apt-get source through the private source list.
#
#   test_apt_untouched.sh
set -uo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
trap 'exit 143' TERM

aptTree() {
  find /etc/apt -printf '%p %y %m %U:%G %l\n' | sort
  find /etc/apt -type f -exec sha256sum {} + | sort
}

aptTree >"$scratch/before"
if ! "$repo/tools/windows/fetch-and-build-libs.sh" --fetch-only "$scratch/deps" >"$scratch/fetch.log" 2>&1; then
  tail -n 20 "$scratch/fetch.log"
  echo "FAIL: fetching the sources failed" >&2
  exit 1
fi
tail -n 1 "$scratch/fetch.log"
aptTree >"$scratch/after"
if ! diff "$scratch/before" "$scratch/after"; then
  echo "FAIL: /etc/apt changed" >&2
  exit 1
fi
echo "PASS: /etc/apt unchanged ($(wc -l <"$scratch/before") entries compared)"
