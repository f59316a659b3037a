#!/usr/bin/env bash
# Fails, naming each file, when a C or C++ source that git tracks differs from
# what clang-format makes of it with the repository's .clang-format.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c')
if ! clang-format --dry-run -Werror "${files[@]}"; then
    echo "Formatting differs from .clang-format: run 'clang-format -i' on the files above." >&2
    exit 1
fi
echo "Formatting: ${#files[@]} files match .clang-format"
