#!/usr/bin/env bash
# The Debian package: `cpack -G DEB` in the build directory makes
# glimmora_<version>_amd64.deb with Depends from dpkg-shlibdeps and Suggests
# naming the savers it serves (xscreensaver, mate-screensaver,
# xfce4-screensaver), swayidle and gnome-shell; lintian reports no errors;
# `apt-get install ./glimmora_*.deb` installs it with every file in place (the
# GNOME Shell extension's settings loading from the schema compiled in its
# folder), its AppStream description valid by `appstreamcli validate --no-net`
# and naming the desktop entry it installs, the savers' theme valid by
# desktop-file-validate and running the installed hack, and the manual page
# without warnings; the screen-saver daemon test and MATE's saver
# (mate_screensaver.sh) pass against the installed hack, and XScreenSaver's
# settings dialog stores the installed settings as its rules say
# (xscreensaver_settings.sh); `apt-get remove
# glimmora` leaves none of its files behind. Needs root (it installs on this machine) and removes the
# package again however the test ends. Skipped (77) when not root and in a
# sanitizer build.
set -u
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"
build=$(dirname "$PROGRAM")

if ((EUID != 0)); then
    echo "SKIP: installing a package needs root"
    exit 77
fi
if grep -q '^GLIMMORA_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
    echo "SKIP: a sanitizer build is not packaged"
    exit 77
fi
if dpkg-query -W -f='${Status}' glimmora 2>/dev/null | grep -q 'install ok installed'; then
    echo "FAIL: a glimmora package is installed already; this test would remove it" >&2
    exit 1
fi

remove_package() {
    if dpkg-query -W -f='${Status}' glimmora 2>/dev/null | grep -q 'installed'; then
        DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq glimmora >/dev/null 2>&1 ||
            dpkg --purge glimmora >/dev/null 2>&1
    fi
}
on_cleanup remove_package

# The package, made where the build directory's cpack would make it.
(cd "$build" && cpack -G DEB -B "$WORK_DIR/package" >"$WORK_DIR/cpack.log" 2>&1) ||
    fail "cpack failed: $(cat "$WORK_DIR/cpack.log")"
deb=$(compgen -G "$WORK_DIR/package/glimmora_*_amd64.deb" | head -n1)
[[ -n $deb ]] || fail "no glimmora_<version>_amd64.deb: $(ls "$WORK_DIR/package")"
control=$(dpkg-deb -f "$deb")
suggests="xscreensaver, mate-screensaver, xfce4-screensaver, swayidle, gnome-shell"
grep -qx "Suggests: $suggests" <<<"$control" || fail "no Suggests: $suggests: $control"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2-2.0-0 libpng16-16 libjpeg62-turbo libfreetype6 libfontconfig1 libx11-6 libc6; do
    grep -q "\b$library\b" <<<"$depends" || fail "Depends lacks $library: $depends"
done
echo "$(basename "$deb"): Depends: $depends"

lintian --no-tag-display-limit "$deb" >"$WORK_DIR/lintian.log" 2>&1
grep -E '^E: ' "$WORK_DIR/lintian.log" && fail "lintian reports errors"
echo "lintian: $(grep -cE '^[EW]: ' "$WORK_DIR/lintian.log") errors and warnings"

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$WORK_DIR/apt.log" 2>&1 ||
    fail "apt-get install failed: $(cat "$WORK_DIR/apt.log")"
installed=$(dpkg -L glimmora)
for file in /usr/bin/glimmora /usr/libexec/xscreensaver/glimmora \
    /usr/share/xscreensaver/config/glimmora.xml /usr/share/applications/screensavers/glimmora.desktop \
    /usr/share/applications/invalid.glimmora.Glimmora.desktop \
    /usr/share/metainfo/invalid.glimmora.Glimmora.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/glimmora.svg /usr/share/man/man6/glimmora.6.gz \
    /usr/share/gnome-shell/extensions/glimmora@glimmora.invalid/{metadata.json,extension.js,glimmora.js,prefs.js,preferences.js}; do
    [[ -e $file ]] || fail "not installed: $file"
done
# The shell reads an extension's settings from the schema compiled in its
# folder.
extension=/usr/share/gnome-shell/extensions/glimmora@glimmora.invalid
program_setting=$(GSETTINGS_BACKEND=memory GSETTINGS_SCHEMA_DIR=$extension/schemas \
    gsettings get org.gnome.shell.extensions.glimmora program 2>&1)
[[ $program_setting == "'glimmora'" ]] ||
    fail "the extension's settings do not load from its compiled schema: $program_setting"
metainfo=/usr/share/metainfo/invalid.glimmora.Glimmora.metainfo.xml
appstreamcli validate --no-net "$metainfo" >"$WORK_DIR/appstream.log" 2>&1 ||
    fail "the AppStream description does not validate: $(cat "$WORK_DIR/appstream.log")"
grep -q '<launchable type="desktop-id">invalid.glimmora.Glimmora.desktop</launchable>' "$metainfo" ||
    fail "the AppStream description does not name the desktop entry installed"
grep -q '<release version="'"$(dpkg-deb -f "$deb" Version)"'"' "$metainfo" ||
    fail "the AppStream description has no release $(dpkg-deb -f "$deb" Version)"
echo "appstream: $(tail -n1 "$WORK_DIR/appstream.log")"
for size in 48 128 256; do
    icon=/usr/share/icons/hicolor/${size}x${size}/apps/glimmora.png
    [[ $(identify -format %wx%h "$icon") == "${size}x${size}" ]] || fail "$icon is not $size pixels"
done
[[ $(readlink -f /usr/libexec/xscreensaver/glimmora) == /usr/bin/glimmora ]] ||
    fail "the hack is not the program"
grep -q '<screensaver name="glimmora" _label="Glimmora">' /usr/share/xscreensaver/config/glimmora.xml ||
    fail "the settings file does not name the hack"
# The savers' theme: listed by the MATE and Xfce savers only, running the
# installed hack full screen.
theme=/usr/share/applications/screensavers/glimmora.desktop
grep -qxF "$theme" <<<"$installed" || fail "the package does not hold $theme"
desktop-file-validate "$theme" >"$WORK_DIR/theme.log" 2>&1 ||
    fail "the savers' theme does not validate: $(cat "$WORK_DIR/theme.log")"
for line in Name=Glimmora Icon=glimmora TryExec=/usr/libexec/xscreensaver/glimmora \
    "Exec=/usr/libexec/xscreensaver/glimmora --root" Categories=Screensaver\; OnlyShowIn=MATE\;; do
    grep -qxF "$line" "$theme" || fail "the savers' theme has no line $line: $(cat "$theme")"
done
man_warnings=$(LC_ALL=C.UTF-8 man --warnings -l /usr/share/man/man6/glimmora.6.gz 2>&1 >/dev/null)
[[ -z $man_warnings ]] || fail "the manual page has warnings: $man_warnings"

bash "$(dirname "$0")/test_saver_daemon.sh" "$PROGRAM" "$PROBE" "$X_HELPER" "$WAYLAND_HELPER" \
    /usr/libexec/xscreensaver/glimmora || fail "the daemon test failed with the installed hack"
bash "$(dirname "$0")/mate_screensaver.sh" "$PROGRAM" "$PROBE" "$X_HELPER" "$WAYLAND_HELPER" \
    /usr/libexec/xscreensaver/glimmora || fail "MATE's saver failed with the installed hack"
bash "$(dirname "$0")/xscreensaver_settings.sh" "$PROGRAM" "$PROBE" "$X_HELPER" "$WAYLAND_HELPER" ||
    fail "XScreenSaver's settings dialog stored the installed settings otherwise"

DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq glimmora >"$WORK_DIR/apt.log" 2>&1 ||
    fail "apt-get remove failed: $(cat "$WORK_DIR/apt.log")"
left=()
while read -r path; do
    [[ -e $path || -L $path ]] || continue
    # Directories shared with other packages stay; the package's own go.
    if [[ -d $path && ! -L $path ]]; then
        [[ -n $(dpkg -S "$path" 2>/dev/null) ]] && continue
    fi
    left+=("$path")
done <<<"$installed"
((${#left[@]} == 0)) || fail "left behind after removal: ${left[*]}"
echo "PASS"
