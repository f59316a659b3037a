#!/usr/bin/env bash
# Installs everything Glimmora needs to build, run and test on Debian 12:
# compilers, the libraries, Mesa, an X server with xdotool and a headless
# Wayland compositor (sway, with grim, wtype, swayidle and wev, and KDE
# Plasma's KWin) for the end-to-end tests, the Wayland protocols the layer surfaces are made with,
# ImageMagick and pngcheck for the pictures in docs/images, the screen-saver daemon,
# lintian and appstreamcli for the screen-saver and package tests, MATE's
# screen saver, the overlay font, the
# logo face of the art generator, and the mingw-w64 and Wine tool chain for the
# Windows executable, NSIS for its installer, and unzip, 7-Zip (which reads
# the installer) and faketime for the release test. Run as root.
set -euo pipefail

packages=(
    build-essential cmake pkg-config clang clang-format libclang-rt-14-dev valgrind python3
    libsdl2-dev libgl-dev libglu1-mesa-dev libegl-dev libgl1-mesa-dri libegl-mesa0
    libjpeg62-turbo-dev libpng-dev zlib1g-dev libfreetype-dev libfontconfig-dev
    libx11-dev libxss-dev
    libwayland-dev libwayland-bin wayland-protocols plasma-wayland-protocols
    libgtest-dev googletest
    fonts-comic-neue fonts-dejavu-core fonts-liberation2
    xvfb xauth xdotool x11-utils openbox imagemagick pngcheck
    xscreensaver x11-xserver-utils lintian appstream
    g++-mingw-w64-x86-64 libz-mingw-w64-dev nasm wine wine64 icoutils dpkg-dev unzip
    nsis faketime 7zip
)
# Without their recommendations: the tests need the compositor, its
# screenshots and its virtual keyboard, its idle daemon, a client that prints
# the keys it gets, the lister of its globals and a compositor without layer
# surfaces (weston), not a desktop around them.
# The layer-shell protocol's description ships only inside the Rust crate's
# sources, which need none of the Rust tool chain.
# Xorg with the dummy video driver is the X server with two monitors side by
# side that the several-monitor tests run on.
# gnome-shell (run headless, its extension tool included) and gjs run the
# shell extension's tests; GTK 4's typelib builds its preferences page there,
# glib-compile-schemas and glib-compile-resources put the extension's builds
# and the test's stand-ins together.
# KDE Plasma's compositor runs headless in its own session bus (dbus-daemon's
# dbus-run-session); its screenshots are read over D-Bus with python3-gi.
# MATE's screen saver runs the package's theme in a session bus of its own,
# its settings in dconf; desktop-file-validate checks the theme; the
# accessibility bus finds the widgets of XScreenSaver's settings dialog.
# mmdebstrap makes the Debian 13 root the tests of Debian 13's desktops run
# in (tools/debian13/root.sh).
bare_packages=(sway grim wtype swayidle wev wayland-utils weston librust-wayland-protocols-dev
    xserver-xorg-core xserver-xorg-video-dummy gnome-shell gjs gir1.2-gtk-4.0 libglib2.0-bin
    libglib2.0-dev-bin dbus-daemon kwin-wayland python3-gi gir1.2-glib-2.0
    mate-screensaver dconf-gsettings-backend desktop-file-utils at-spi2-core gir1.2-atspi-2.0
    mmdebstrap)

missing_of() {
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            echo "$package"
    done
}
mapfile -t missing < <(missing_of "${packages[@]}")
mapfile -t missing_bare < <(missing_of "${bare_packages[@]}")
if [ ${#missing[@]} -eq 0 ] && [ ${#missing_bare[@]} -eq 0 ]; then
    exit 0
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
    apt-get install -y -qq "${missing[@]}"
fi
if [ ${#missing_bare[@]} -gt 0 ]; then
    apt-get install -y -qq --no-install-recommends "${missing_bare[@]}"
fi
