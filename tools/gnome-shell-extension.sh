#!/usr/bin/env bash
# Puts the GNOME Shell extension together from packaging/gnome-shell in its
# two builds, each ready to be copied into an extensions folder with its
# settings schema compiled:
#
#   OUT/shell-43/glimmora@glimmora.invalid/   shells 43 and 44 (imports)
#   OUT/shell-45/glimmora@glimmora.invalid/   shells 45 and later (ES modules)
#
# Both run the same glimmora.js and preferences.js; the build for 45 and
# later takes its entry points from packaging/gnome-shell/shell-45/, its
# shell versions from SHELL_45_VERSIONS below, and exports what the other
# build reaches through `imports`.
#
#   tools/gnome-shell-extension.sh OUT [--pack NAME_PREFIX]
#
# --pack also writes the bundles `gnome-extensions pack` makes of the two,
# OUT/NAME_PREFIX-gnome-shell-43.zip and OUT/NAME_PREFIX-gnome-shell-45.zip
# (installed with `gnome-extensions install FILE`), their entries in a fixed
# order with fixed modes and the time SOURCE_DATE_EPOCH gives (else the
# files' own), so that the same sources give the same bytes.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
uuid=glimmora@glimmora.invalid
source43=$repo/packaging/gnome-shell/$uuid
source45=$repo/packaging/gnome-shell/shell-45
SHELL_45_VERSIONS='"45", "46", "47", "48"'
# The files both builds share, and what the build for 45 exports of each.
shared=(glimmora.js preferences.js)
declare -A exports=([glimmora.js]='Figure, Glimmora' [preferences.js]='buildPreferences')

out=${1:?usage: gnome-shell-extension.sh OUT [--pack NAME_PREFIX]}
prefix=
if [[ ${2:-} == --pack ]]; then
    prefix=${3:?--pack needs a name prefix}
fi

build43=$out/shell-43/$uuid
build45=$out/shell-45/$uuid
rm -rf "$build43" "$build45"
mkdir -p "$build43/schemas" "$build45/schemas"

cp "$source43"/{metadata.json,extension.js,prefs.js} "$build43/"
cp "$source45"/{extension.js,prefs.js} "$build45/"
for file in "${shared[@]}"; do
    cp "$source43/$file" "$build43/"
    { cat "$source43/$file"; printf '\nexport {%s};\n' "${exports[$file]}"; } >"$build45/$file"
done
sed -E 's/("shell-version": *)\[[^]]*\]/\1['"$SHELL_45_VERSIONS"']/' "$source43/metadata.json" \
    >"$build45/metadata.json"
grep -q "\"shell-version\": \[$SHELL_45_VERSIONS\]" "$build45/metadata.json" || {
    echo "metadata.json: no shell-version list to replace" >&2
    exit 1
}
for build in "$build43" "$build45"; do
    cp "$source43"/schemas/*.gschema.xml "$build/schemas/"
    glib-compile-schemas --strict "$build/schemas"
done

[[ -n $prefix ]] || exit 0
for shell in 43 45; do
    bundles=$(mktemp -d)
    gnome-extensions pack "$out/shell-$shell/$uuid" --force --out-dir="$bundles" \
        $(printf -- '--extra-source=%s ' "${shared[@]}")
    python3 - "$bundles/$uuid.shell-extension.zip" "$out/$prefix-gnome-shell-$shell.zip" <<'PYTHON'
import os, sys, time, zipfile

packed, archive = sys.argv[1:3]
with zipfile.ZipFile(packed) as source, zipfile.ZipFile(archive, "w") as out:
    for entry in sorted(source.infolist(), key=lambda entry: entry.filename):
        epoch = os.environ.get("SOURCE_DATE_EPOCH")
        stamp = time.gmtime(max(int(epoch), 315532800))[:6] if epoch else entry.date_time
        copy = zipfile.ZipInfo(entry.filename, date_time=stamp)
        copy.create_system = 3
        copy.external_attr = ((0o40755 if entry.is_dir() else 0o100644) << 16) | (0x10 if entry.is_dir() else 0)
        copy.compress_type = zipfile.ZIP_STORED if entry.is_dir() else zipfile.ZIP_DEFLATED
        out.writestr(copy, source.read(entry), compresslevel=9)
PYTHON
    rm -rf "$bundles"
done
