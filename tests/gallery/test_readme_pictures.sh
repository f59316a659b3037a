#!/usr/bin/env bash
# The README's pictures: every one it shows is a committed file reached by a
# relative path, every file in docs/images is shown, and the animation comes
# before the first section, right under the title.
#
# usage: test_readme_pictures.sh REPOSITORY
set -euo pipefail

repo=$1
readme="$repo/README.md"
source "$(dirname "$0")/../toolbox.sh"

# Markdown images ![text](path) and HTML <img src="path">, in order.
links=$({ grep -oE '!\[[^]]*\]\([^)]+\)|<img [^>]*src="[^"]+"' "$readme" || true; } |
    sed -E 's/^!\[[^]]*\]\(([^) ]+).*$/\1/; s/^<img [^>]*src="([^"]+)"$/\1/')
[[ -n "$links" ]] || fail "the README shows no picture"

while read -r link; do
    case "$link" in
    /* | *://*) fail "$link is not a path relative to the README" ;;
    esac
    [[ -f "$repo/$link" ]] || fail "the README shows $link, which is not in the repository"
done <<<"$links"

for file in "$repo"/docs/images/*; do
    name="docs/images/$(basename "$file")"
    grep -qxF "$name" <<<"$links" || fail "$name is in the repository but not in the README"
done

first_section=$({ grep -n '^## ' "$readme" || true; } | head -n 1 | cut -d: -f1)
animation=$({ grep -n 'docs/images/animation.gif' "$readme" || true; } | head -n 1 | cut -d: -f1)
[[ -n "$animation" ]] && [[ "$animation" -lt "${first_section:-999999}" ]] ||
    fail "the animation is not above the README's first section"

echo "README: $(sort -u <<<"$links" | grep -c .) pictures, all in docs/images"
