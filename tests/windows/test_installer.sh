#!/usr/bin/env bash
# The Windows installer under Wine, in a Wine prefix of the test's own, made
# afresh, on a 1024 x 768 X server:
#
# 1. With another saver chosen (SCRNSAVE.EXE): a silent install puts
#    glimmora.scr into the 64-bit System32, glimmora.exe, LICENSE and
#    README.txt into Program Files\Glimmora, each with the zip's bytes, a
#    Start-menu entry and the uninstaller; the uninstall entry holds each of
#    its values; no setting changes. The saver runs from System32 with /s,
#    draws, and ends on a mouse move with exit code 0. The quiet uninstall
#    string, waited for, leaves the prefix as it was before the install
#    (other saver still chosen), but for the uninstaller's own copy in the
#    temporary folder, which goes at the next restart; after a restart the
#    prefix is as it was.
# 2. Installed twice, the second over the first; our saver chosen (written
#    as Windows writes it, in capitals) and its settings stored: the
#    uninstall removes all of it, SCRNSAVE.EXE too, and after a restart the
#    prefix is again as it was.
# 3. While the saver runs, an install over it stops with exit code 2 and
#    changes nothing, and an uninstall removes everything but the saver's
#    file, which is marked to go at the restart, and does.
#
# Files and registry are compared with tests/windows/prefix_snapshot.py,
# which leaves out what Wine itself rewrites at each start.
#
#   test_installer.sh SETUP.exe ZIP_FOLDER VERSION
set -uo pipefail

usage="usage: $0 glimmora-VERSION-windows-x64-setup.exe ZIP_FOLDER VERSION"
setup=$(realpath "${1:?$usage}")
files=$(realpath "${2:?$usage}")
version=${3:?$usage}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/saver_session.sh"

# The prefix is the test's own, whatever ctest's fixture made for the
# others, and Wine writes no menu entries into the host's desktop.
unset WINEPREFIX
export WINEDLLOVERRIDES=winemenubuilder.exe=d
begin_wine_session
drive=$WINEPREFIX/drive_c
saver='C:\windows\system32\glimmora.scr'
folder='C:\Program Files\Glimmora'
uninstallKey='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Glimmora'
desktopKey='HKCU\Control Panel\Desktop'
settingsKey='HKCU\Software\Glimmora'
otherSaver='C:\windows\system32\other.scr'

# Runs COMMAND... and prints how long it took: timed WHAT COMMAND...
timed() {
    local what=$1 start status
    shift
    start=$(now_ms)
    "$@"
    status=$?
    echo "$what: $(($(now_ms) - start)) ms"
    return "$status"
}

# Waits until every process of the prefix has ended and the registry is
# written back to its files.
settle() {
    wineserver -w
}

# The data of value NAME of KEY as `reg query` prints it (empty when none).
reg_value() {
    wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}

reg_key_exists() {
    wine reg query "$1" >/dev/null 2>&1
}

snapshot() {
    settle
    python3 "$here/prefix_snapshot.py" "$WINEPREFIX" >"$WORK_DIR/$1"
}

# The prefix now is as in snapshot BEFORE (prints the differences).
same_as() {
    snapshot after
    diff -u "$WORK_DIR/$1" "$WORK_DIR/after" >"$WORK_DIR/prefix.diff" && return 0
    head -n 60 "$WORK_DIR/prefix.diff"
    return 1
}

silent_install() {
    timed "$1" wine "$setup" /S
    local status=$?
    ((status == 0)) || fail "$1: exit code $status"
}

# Every file where it belongs, byte for byte as in the zip.
installed_as_said() {
    local name
    cmp "$files/glimmora.scr" "$drive/windows/system32/glimmora.scr" || fail "System32's glimmora.scr"
    [[ ! -e $drive/windows/syswow64/glimmora.scr ]] || fail "glimmora.scr in SysWOW64"
    for name in glimmora.exe LICENSE README.txt; do
        cmp "$files/$name" "$drive/Program Files/Glimmora/$name" || fail "Program Files\\Glimmora\\$name"
    done
    [[ -f $drive/Program\ Files/Glimmora/uninstall.exe ]] || fail "no uninstall.exe"
    [[ -f $drive/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Glimmora.lnk ]] ||
        fail "no Start-menu entry"
    echo "files: System32\\glimmora.scr, $folder\\{glimmora.exe,LICENSE,README.txt,uninstall.exe}, Start menu"
}

# The sizes of what was installed, in KB rounded up.
installed_kb() {
    local bytes
    bytes=$(cat "$drive/windows/system32/glimmora.scr" "$drive/Program Files/Glimmora/"{glimmora.exe,LICENSE,README.txt,uninstall.exe} | wc -c)
    echo $(((bytes + 1023) / 1024))
}

uninstall_entry_holds_its_values() {
    local expected name type data found
    expected=$(printf 'DisplayName|Glimmora
DisplayVersion|%s
Publisher|The Glimmora developers
DisplayIcon|%s\\glimmora.exe,0
InstallLocation|%s
UninstallString|"%s\\uninstall.exe"
QuietUninstallString|"%s\\uninstall.exe" /S
EstimatedSize|0x%x
NoModify|0x1
NoRepair|0x1' "$version" "$folder" "$folder" "$folder" "$folder" "$(installed_kb)")
    while IFS='|' read -r name data; do
        found=$(reg_value "$uninstallKey" "$name")
        echo "  $name = $found"
        [[ $found == "$data" ]] || fail "$name is '$found', not '$data'"
    done <<<"$expected"
}

# The quiet uninstall string run as an administrator's script would run
# it; the uninstaller hands over to a copy of itself in the temporary
# folder and returns at once, so its end is waited for.
uninstaller_copy_running() {
    pgrep -f '~nsu[^/]*\.tmp.Un\.exe' >/dev/null
}

quiet_uninstall() {
    local quiet program arguments start
    quiet=$(reg_value "$uninstallKey" QuietUninstallString)
    program=${quiet#\"}
    program=${program%%\"*}
    arguments=${quiet##*\" }
    start=$(now_ms)
    wine "$program" $arguments || fail "the uninstaller failed"
    wait_for 120 eval '! uninstaller_copy_running' || fail "the uninstaller still runs after 120 s"
    echo "silent uninstall, waited for: $(($(now_ms) - start)) ms"
}

# After the uninstall, only the uninstaller's copy in the temporary folder
# is left, and the files in use named by FILE... (paths below drive_c), and
# the restart to come removes them and nothing else:
# left_until_restart BEFORE [FILE...]
left_until_restart() {
    local before=$1 extra missing pending file kept=() marked=()
    shift
    kept=('dir  users/[^/]+/Temp/~nsu[0-9]+\.tmp' 'file users/[^/]+/Temp/~nsu[0-9]+\.tmp/Un\.exe [0-9a-f]+')
    marked=('C:\\\\users\\\\[^\\]+\\\\Temp\\\\~nsu[0-9]+\.tmp(\\\\Un\.exe|\\\\)?')
    for file in "$@"; do
        file=${file//./\\.}
        kept+=("file $file [0-9a-f]+")
        marked+=("C:\\\\\\\\${file//\//\\\\\\\\}")
    done
    snapshot left
    missing=$(LC_ALL=C comm -23 "$WORK_DIR/$before" "$WORK_DIR/left")
    extra=$(LC_ALL=C comm -13 "$WORK_DIR/$before" "$WORK_DIR/left")
    [[ -z $missing ]] || fail "gone since before the install: $missing"
    pending=$(grep 'PendingFileRenameOperations' <<<"$extra")
    extra=$(grep -v 'PendingFileRenameOperations' <<<"$extra" |
        grep -v -x -E "$(IFS='|'; echo "(${kept[*]})")")
    [[ -z $extra ]] || fail "left after the uninstall: $extra"
    [[ -n $pending ]] || fail "nothing is marked for the restart"
    # Each entry: \??\PATH and an empty target.
    pending=$(sed -E 's/.*"PendingFileRenameOperations"=str\(7\):"(.*)"$/\1/' <<<"$pending" |
        sed -E "s/\\\\\\\\\\?\\?\\\\\\\\($(IFS='|'; echo "${marked[*]}"))\\\\0\\\\0//g")
    [[ -z $pending ]] || fail "also marked for the restart: $pending"
    echo "left until the restart: the uninstaller's copy in Temp${*:+, $*}; nothing else"
}

restart_gives() {
    wineboot -r >/dev/null 2>&1 || fail "wineboot -r failed"
    same_as "$1" || fail "after a restart the prefix differs from before the install"
    echo "after a restart: the prefix as before the install"
}

ran_from_system32() {
    local image=$drive/windows/system32/glimmora.scr
    grep -q -F " $(realpath "$image")" "/proc/$PROGRAM_PID/maps" ||
        fail "the running saver's image is not $image: $(grep -i 'glimmora' "/proc/$PROGRAM_PID/maps" | head -n 3)"
    echo "running image: $image"
}

echo "== installed silently with another saver chosen, run, uninstalled"
wine reg add "$desktopKey" /v SCRNSAVE.EXE /d "$otherSaver" /f >/dev/null 2>&1 || fail "reg add"
snapshot before-1
echo "installer: $(stat -c %s "$setup") bytes"
silent_install "silent install"
installed_as_said
echo "uninstall entry:"
uninstall_entry_holds_its_values
[[ $(reg_value "$desktopKey" SCRNSAVE.EXE) == "$otherSaver" ]] || fail "the silent install changed SCRNSAVE.EXE"
! reg_key_exists "$settingsKey" || fail "the silent install made $settingsKey"
echo "settings unchanged: SCRNSAVE.EXE is still $otherSaver"

started=$(now_ms)
start_full_screen "$WORK_DIR/screen.ppm"
echo "saver /s drawn after $(($(now_ms) - started)) ms"
ran_from_system32
saver_ends_within 2000 "mouse move of 50 pixels" xdotool mousemove_relative 50 0

quiet_uninstall
left_until_restart before-1
restart_gives before-1

echo "== installed twice, chosen, uninstalled"
wine reg delete "$desktopKey" /v SCRNSAVE.EXE /f >/dev/null 2>&1 || fail "reg delete"
snapshot before-2
silent_install "silent install"
silent_install "silent install over the installation"
installed_as_said
uninstall_entry_holds_its_values >/dev/null
# As Screen Saver Settings writes it, and the saver's settings dialog.
wine reg add "$desktopKey" /v SCRNSAVE.EXE /d 'C:\WINDOWS\SYSTEM32\GLIMMORA.SCR' /f >/dev/null 2>&1 &&
    wine reg add "$settingsKey" /v UseMirrors /t REG_DWORD /d 0 /f >/dev/null 2>&1 || fail "reg add"
quiet_uninstall
left_until_restart before-2
restart_gives before-2
echo "== installed and uninstalled while the saver runs"
snapshot before-3
silent_install "silent install"
snapshot installed-3
start_full_screen "$WORK_DIR/screen.ppm"
wine "$setup" /S
status=$?
[[ $status == 2 ]] || fail "an install over the running saver: exit code $status, not 2"
program_running || fail "the refused install ended the saver"
saver_ends_within 2000 "mouse move of 50 pixels" xdotool mousemove_relative 50 0
same_as installed-3 || fail "the refused install changed the prefix"
echo "an install over the running saver: exit code 2, nothing changed"

start_full_screen "$WORK_DIR/screen.ppm"
quiet_uninstall
program_running || fail "the uninstall ended the saver"
[[ -f $drive/windows/system32/glimmora.scr && ! -e $drive/Program\ Files/Glimmora ]] ||
    fail "while the saver runs, its file should stay and the rest go"
saver_ends_within 2000 "mouse move of 50 pixels" xdotool mousemove_relative 50 0
left_until_restart before-3 windows/system32/glimmora.scr
restart_gives before-3
echo "PASS: the installer installs, runs and uninstalls $version, leaving nothing"
