#!/usr/bin/env bash
# The pictures of the README and of the pages in docs/: every one a page shows
# is a committed file reached by a path relative to that page, every file in
# docs/images is shown by some page, and the animation comes before the
# README's first section, right under the title.
#
# usage: test_readme_pictures.sh REPOSITORY
set -euo pipefail

repo=$(realpath "$1")
readme="$repo/README.md"
source "$(dirname "$0")/../toolbox.sh"

# Markdown images ![text](path) and HTML <img src="path">, in order.
pictures_of() {
    { grep -oE '!\[[^]]*\]\([^)]+\)|<img [^>]*src="[^"]+"' "$1" || true; } |
        sed -E 's/^!\[[^]]*\]\(([^) ]+).*$/\1/; s/^<img [^>]*src="([^"]+)"$/\1/'
}

# Every picture shown, as a path from the top of the repository.
shown=""
for page in "$readme" "$repo"/docs/*.md; do
    [[ -f "$page" ]] || continue
    page_name=${page#"$repo/"}
    while read -r link; do
        [[ -n "$link" ]] || continue
        case "$link" in
        /* | *://*) fail "$page_name shows $link, which is not a path relative to the page" ;;
        esac
        target=$(realpath -m "$(dirname "$page")/$link")
        [[ -f "$target" ]] || fail "$page_name shows $link, which is not in the repository"
        shown+="${target#"$repo/"}"$'\n'
    done < <(pictures_of "$page")
done
[[ -n "$(pictures_of "$readme")" ]] || fail "the README shows no picture"

for file in "$repo"/docs/images/*; do
    name="docs/images/$(basename "$file")"
    grep -qxF "$name" <<<"$shown" || fail "$name is in the repository but neither the README nor docs/ shows it"
done

first_section=$({ grep -n '^## ' "$readme" || true; } | head -n 1 | cut -d: -f1)
animation=$({ grep -n 'docs/images/animation.gif' "$readme" || true; } | head -n 1 | cut -d: -f1)
[[ -n "$animation" ]] && [[ "$animation" -lt "${first_section:-999999}" ]] ||
    fail "the animation is not above the README's first section"

echo "README and docs/: $(sort -u <<<"$shown" | grep -c .) pictures, every file of docs/images among them"
