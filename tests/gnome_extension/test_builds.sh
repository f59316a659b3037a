#!/usr/bin/env bash
# The shell extension's two builds, as the build directory has them
# (tools/gnome-shell-extension.sh), loaded by gjs outside a shell:
# check_builds.js. Needs gjs, GTK 4 and the shell's typelibs (gnome-shell);
# the preferences pages need a display, an Xvfb of their own, and a session
# bus.
#
#   test_builds.sh BUILDS_DIR
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
builds=$(realpath "${1:?usage: test_builds.sh BUILDS_DIR}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

glib-compile-resources --sourcedir="$here" --target="$work/stand-ins.gresource" \
    "$here/stand-ins.gresource.xml"
# The shell's own typelibs (Meta, Clutter, Shell, St) live beside it, not in
# the system's folder.
mutter=$(dirname "$(find /usr/lib -name 'Meta-*.typelib' -print -quit)")
[[ -d $mutter ]] || { echo "no Meta typelib: is gnome-shell installed?" >&2; exit 1; }
export GI_TYPELIB_PATH=$mutter:/usr/lib/gnome-shell${GI_TYPELIB_PATH:+:$GI_TYPELIB_PATH}
export LD_LIBRARY_PATH=$mutter:/usr/lib/gnome-shell${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
gjs -m "$here/check_builds.js" "$work/stand-ins.gresource" "$builds" extension
GDK_BACKEND=x11 xvfb-run -a -s '-screen 0 640x480x24' \
    dbus-run-session -- gjs -m "$here/check_builds.js" "$work/stand-ins.gresource" "$builds" preferences
