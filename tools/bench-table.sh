#!/bin/sh
# Runs glimmora-bench over the sizes, reflection counts and glow settings of
# the benchmark's table in docs/performance.md and prints its rows in
# Markdown.
# usage: tools/bench-table.sh [build-dir] [frames]
set -eu
build=${1:-build}
frames=${2:-60}
bench="$build/glimmora-bench"
[ -x "$bench" ] || { echo "no $bench: build the project first" >&2; exit 1; }

field() { printf '%s\n' "$1" | tr ' ' '\n' | sed -n "s/^$2=//p" | head -n 1; }

echo "| size | reflections | glow | literal ms | fast ms | ratio | diff max | diff mean | glow layers |"
echo "|---|---|---|---|---|---|---|---|---|"
for size in 64x48 1024x768 1920x1080; do
  for reflections in 10 60; do
    for glow in on off; do
      out=$("$bench" --path both --size "$size" --reflections "$reflections" --glow "$glow" --frames "$frames")
      literal=$(printf '%s\n' "$out" | grep '^path=literal')
      fast=$(printf '%s\n' "$out" | grep '^path=fast')
      ratio=$(printf '%s\n' "$out" | sed -n 's/^ratio literal\/fast=//p')
      diff=$(printf '%s\n' "$out" | grep '^diff ')
      layers=$(field "$fast" glow_layers)
      echo "| $size | $reflections | $glow | $(field "$literal" ms_per_frame) | $(field "$fast" ms_per_frame) | $ratio | $(field "$diff" max) | $(field "$diff" mean) | ${layers:--} |"
    done
  done
done
