#!/usr/bin/env bash
# Installs what the page's build and its test need on Debian 12, beyond
# tools/install-deps.sh: emscripten, Chromium with its WebDriver, and
# Selenium, Pillow and NumPy for the test's Python; ImageMagick draws the
# page's icons. About 1 GB, so the
# kaleidoscope's own install leaves it out; the test command runs this.
# Run as root.
set -euo pipefail

packages=(emscripten chromium chromium-driver python3-selenium python3-pil python3-numpy
    imagemagick)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}"
