#!/usr/bin/env bash
# The Wine prefix the Windows tests share (ctest's fixture wine_prefix,
# tests/WindowsTests.cmake): "make" makes it afresh in DIR, "remove" ends its
# wineserver and deletes it.
#
#   wine_prefix.sh make|remove DIR
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine_session.sh"

usage="usage: $0 make|remove DIR"
action=${1:?$usage}
prefix=$(realpath -m "${2:?$usage}")
case $action in
    make)
        [[ -d $prefix ]] && WINEPREFIX=$prefix stop_wine && rm -rf "$prefix"
        make_wine_prefix "$prefix"
        echo "Wine prefix made in $prefix"
        ;;
    remove)
        [[ -d $prefix ]] && WINEPREFIX=$prefix stop_wine
        rm -rf "$prefix"
        echo "Wine prefix $prefix removed"
        ;;
    *) fail "$usage" ;;
esac
