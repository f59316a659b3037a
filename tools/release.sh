#!/usr/bin/env bash
# Builds the release of the commit checked out, from that commit's sources
# alone, into OUT_DIR (default: dist/ in the repository):
#
#   glimmora_VERSION_amd64.deb           the Debian package
#   glimmora-VERSION-windows-x64.zip     glimmora.exe, glimmora.scr, LICENSE, README.txt
#   glimmora-VERSION-windows-x64-setup.exe  the Windows installer of the same four files
#   glimmora-VERSION-gnome-shell-43.zip  the GNOME Shell extension for shells 43 and 44
#   glimmora-VERSION-gnome-shell-45.zip  the same for shells 45 and later
#   glimmora-VERSION.tar.gz              the sources, as `git archive` gives them
#   SHA256SUMS                           the six files' SHA-256 sums
#
#   tools/release.sh [--windows-deps DIR] [OUT_DIR]
#
# The same commit gives the same bytes wherever and whenever it is built:
# the sources are unpacked from `git archive` into a temporary folder and
# built there with their paths kept out of the binaries, every time stamp is
# the commit's (SOURCE_DATE_EPOCH), and every archive lists its files in a
# fixed order with fixed owners (the installer holds no time: SetDateSave off
# in packaging/windows/glimmora.nsi). The tool chain and the libraries are the
# machine's: the same Debian packages give the same bytes.
#
# --windows-deps DIR reuses the static Windows libraries that
# tools/windows/fetch-and-build-libs.sh built in DIR (build-windows/deps
# after tools/windows/build.sh) instead of fetching and building them again;
# that script keeps DIR's path out of them, so the result is the same.
# Tracked files must be unchanged: a release is of a commit.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${GLIMMORA_JOBS:-2}
windowsDeps=
if [[ ${1:-} == --windows-deps ]]; then
    windowsDeps=$(realpath "${2:?--windows-deps needs a folder}")
    shift 2
fi
out=$(realpath -m "${1:-$repo/dist}")

cd "$repo"
if ! git diff --quiet HEAD --; then
    echo "Tracked files differ from the commit; commit or stash them first:" >&2
    git status --short --untracked-files=no >&2
    exit 1
fi
commit=$(git rev-parse HEAD)
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct "$commit")
export SOURCE_DATE_EPOCH
# Neither the user's locale nor time zone nor umask reaches the archives.
export LC_ALL=C TZ=UTC
umask 022

work=$(mktemp -d "${TMPDIR:-/tmp}/glimmora-release.XXXXXX")
trap 'rm -rf "$work"' EXIT
started=$(date +%s)
step() { printf '[release %4d s] %s\n' "$(($(date +%s) - started))" "$*"; }

step "sources of $commit"
git archive --format=tar "$commit" >"$work/sources.tar"
mkdir "$work/src"
tar -xf "$work/sources.tar" -C "$work/src"
src=$work/src

step "Linux build"
cmake -S "$src" -B "$work/linux" -DCMAKE_BUILD_TYPE=Release -DGLIMMORA_TESTS=OFF \
    -DGLIMMORA_REPRODUCIBLE=ON >"$work/linux-configure.log"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$work/linux/CMakeCache.txt")
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || {
    echo "No project version in the build's cache: '$version'" >&2
    exit 1
}
cmake --build "$work/linux" -j "$jobs" --target glimmora glimmora-install-files glimmora-gnome-extension \
    >"$work/linux-build.log"

# cpack takes its times from SOURCE_DATE_EPOCH, but its modes from the
# installing user's umask and its order and compression from its own
# archiver: the package is made again from what cpack put in it, with every
# time the commit's, modes fixed, every file root's, in dpkg-deb's sorted
# order.
step "Debian package $version"
(cd "$work/linux" && cpack -G DEB -B "$work/cpack" >"$work/cpack.log")
deb=glimmora_${version}_amd64.deb
dpkg-deb -R "$work/cpack/$deb" "$work/deb-root"
find "$work/deb-root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
chmod -R u+rwX,go+rX,go-w "$work/deb-root"
mkdir -p "$work/dist"
dpkg-deb --root-owner-group -Zxz --build "$work/deb-root" "$work/dist/$deb" >/dev/null

step "Windows build"
if [[ -z $windowsDeps ]]; then
    windowsDeps=$work/windows-deps
    "$src/tools/windows/fetch-and-build-libs.sh" "$windowsDeps" >"$work/windows-deps.log"
fi
cmake -S "$src" -B "$work/windows" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DGLIMMORA_TESTS=OFF -DGLIMMORA_REPRODUCIBLE=ON \
    -DGLIMMORA_WINDOWS_DEPS="$windowsDeps/prefix" -DCMAKE_EXE_LINKER_FLAGS=-s >"$work/windows-configure.log"
# Linked without their symbol tables (-s), as the package's program is
# stripped: the linker leaves the header's time stamp out, where strip would
# write one in. The installer's target (cmake/PlatformWindows.cmake) copies
# both into the zip's folder and makes the installer out of that folder.
cmake --build "$work/windows" -j "$jobs" --target glimmora glimmora_saver glimmora_setup \
    >"$work/windows-build.log"
setup=glimmora-$version-windows-x64-setup.exe
cp "$work/windows/$setup" "$work/dist/$setup"

zip=glimmora-$version-windows-x64.zip
step "$zip and $setup"
python3 - "$work/dist/$zip" "$work/windows/zip" <<'PYTHON'
import os, sys, time, zipfile

archive, folder = sys.argv[1:3]
stamp = time.gmtime(max(int(os.environ["SOURCE_DATE_EPOCH"]), 315532800))[:6]
with zipfile.ZipFile(archive, "w") as out:
    for name in sorted(os.listdir(folder)):
        entry = zipfile.ZipInfo(name, date_time=stamp)
        entry.create_system = 0
        entry.external_attr = 0x20  # the archive attribute, as Windows gives a file
        entry.compress_type = zipfile.ZIP_DEFLATED
        with open(os.path.join(folder, name), "rb") as data:
            out.writestr(entry, data.read(), compresslevel=9)
PYTHON

# The extension's bundles, as `gnome-extensions pack` makes them, with the
# commit's time on every entry.
gnome43=glimmora-$version-gnome-shell-43.zip
gnome45=glimmora-$version-gnome-shell-45.zip
step "$gnome43 and $gnome45"
"$src/tools/gnome-shell-extension.sh" "$work/gnome-shell" --pack "glimmora-$version" >"$work/gnome-shell.log"
cp "$work/gnome-shell/$gnome43" "$work/gnome-shell/$gnome45" "$work/dist/"

tarball=glimmora-$version.tar.gz
step "$tarball"
git archive --format=tar --prefix="glimmora-$version/" "$commit" | gzip -9n >"$work/dist/$tarball"

(cd "$work/dist" && sha256sum "$deb" "$zip" "$setup" "$gnome43" "$gnome45" "$tarball" >SHA256SUMS)
mkdir -p "$out"
for file in "$deb" "$zip" "$setup" "$gnome43" "$gnome45" "$tarball" SHA256SUMS; do
    mv -f "$work/dist/$file" "$out/$file"
done
step "written to $out:"
(cd "$out" && cat SHA256SUMS)
