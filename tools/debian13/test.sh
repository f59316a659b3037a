#!/usr/bin/env bash
# Glimmora on Debian 13: makes the Debian 13 root (tools/debian13/root.sh;
# kept from one run to the next while its package list stays), builds the
# project inside it with its compilers and libraries, warnings as errors,
# into build-debian13/, and runs there the unit tests and the end-to-end
# tests of the desktops Debian 13 ships: sway 1.10, KWin 6.3, labwc 0.8 and
# GNOME Shell 48, the program built inside as their client, and Xfce's
# screen saver 4.18 with the package made inside.
# Each of those tests must run: a skip is a failure here, since the root
# has every compositor. Run as root.
#
#   tools/debian13/test.sh [JOBS]
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$repo"
jobs=${1:-2}
root=tools/debian13/root.sh
build=build-debian13
desktops='^e2e\.test_(wayland|wayland_wallpaper|wayland_layers|kwin|labwc|gnome_shell)$'

in_root() { "$root" run -- "$@"; }

started=$SECONDS
"$root" make >/dev/null
echo "The Debian 13 root: $("$root" path) ($((SECONDS - started)) s)"
in_root gcc --version | head -n1

in_root cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DGLIMMORA_WERROR=ON >/dev/null
in_root cmake --build "$build" -j "$jobs"
in_root ctest --test-dir "$build" --output-on-failure -j "$jobs" -L unit

# Xfce's screen saver runs the hack its theme names: the package made here
# is installed in the root for that test and removed after it, whatever its
# end.
rm -rf "$build/package"
in_root bash -c "cd $build && cpack -G DEB -B package >package.log 2>&1" ||
    { cat "$build/package.log"; exit 1; }
package=$(ls "$build"/package/glimmora_*_amd64.deb)
in_root bash -c '
    dpkg -i "$1" >/dev/null || exit 1
    trap "dpkg --purge glimmora >/dev/null" EXIT
    bash tests/e2e/xfce4_screensaver.sh "$2/glimmora" "$2/tests/glimmora_image_probe" \
        "$2/tests/glimmora_x_helper" "$2/tests/glimmora_wayland_helper" /usr/libexec/xscreensaver/glimmora' \
    _ "$package" "$build"

log=$build/desktops.log
in_root ctest --test-dir "$build" --output-on-failure -R "$desktops" 2>&1 | tee "$log"
if grep -q '\*\*\*Skipped\|Not Run' "$log"; then
    echo "A desktop's test was skipped in the Debian 13 root:" >&2
    grep '\*\*\*Skipped\|Not Run' "$log" >&2
    exit 1
fi
