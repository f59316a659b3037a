#!/usr/bin/env bash
# tools/release.sh on the commit checked out writes the seven files of a
# release and nothing else, and writes the same bytes again in another
# folder a day later (faketime) under another umask: the sums hold for the
# other six; the package
# has the project's version, files owned by root with the commit's time, the
# project's copyright file, a program that prints its version, the GNOME
# Shell extension for Debian's shell with its schema compiled, and no error
# or warning about its copyright from lintian; the GNOME Shell bundles are
# the extension's two builds, each with its own shell versions, entry
# points and compiled schema, and `gnome-extensions install` takes them; the
# zip holds exactly the two
# Windows files, whose resources carry the project's version, and LICENSE
# and README.txt with Windows line ends, and whose headers hold no time
# stamp; the installer holds the zip's four files byte for byte and carries
# the version; the source archive is byte for byte
# what `git archive` gives; no binary holds the path it was built at.
#
#   test_release.sh [--windows-deps DIR]     (passed on to tools/release.sh)
#
# Needs a clean checkout (a release is of a commit).
set -uo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$repo/tests/toolbox.sh"
releaseOptions=("$@")
if [[ ${1:-} == --windows-deps ]]; then
    releaseOptions=(--windows-deps "$(realpath "${2:?--windows-deps needs a folder}")")
fi
begin_work_dir

version=$(sed -n 's/^project(Glimmora VERSION \([0-9.]*\).*/\1/p' "$repo/CMakeLists.txt")
[[ -n $version ]] || fail "no version in project() of CMakeLists.txt"
epoch=$(git -C "$repo" log -1 --format=%ct)
deb=glimmora_${version}_amd64.deb
zip=glimmora-$version-windows-x64.zip
setup=glimmora-$version-windows-x64-setup.exe
gnome43=glimmora-$version-gnome-shell-43.zip
gnome45=glimmora-$version-gnome-shell-45.zip
tarball=glimmora-$version.tar.gz

# The release builds below a folder with a name found nowhere else, so a
# build path left in a binary shows.
marker=release-path-marker-$$
mkdir "$WORK_DIR/$marker"
TMPDIR=$WORK_DIR/$marker "$repo/tools/release.sh" "${releaseOptions[@]}" "$WORK_DIR/dist" \
    >"$WORK_DIR/release.log" 2>&1 || fail "tools/release.sh failed: $(tail -n 30 "$WORK_DIR/release.log")"
grep '^\[release' "$WORK_DIR/release.log"
dist=$WORK_DIR/dist
cd "$dist" || fail "no $dist"

failures=0
passes=0
check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
        passes=$((passes + 1))
    else
        echo "FAIL: $what" >&2
        failures=$((failures + 1))
    fi
}

exactly_seven_files() {
    local expected found
    expected=$(printf '%s\n' "$deb" "$zip" "$setup" "$gnome43" "$gnome45" "$tarball" SHA256SUMS | sort)
    found=$(ls -A | sort)
    [[ $found == "$expected" ]] || { echo "found: $found"; return 1; }
}

sums_hold() {
    local listed
    listed=$(sed 's/^[0-9a-f]\{64\}  //' SHA256SUMS | sort)
    [[ $listed == "$(printf '%s\n' "$deb" "$zip" "$setup" "$gnome43" "$gnome45" "$tarball" | sort)" ]] || {
        echo "SHA256SUMS lists: $listed"
        return 1
    }
    sha256sum --strict -c SHA256SUMS
}

mkdir -p "$WORK_DIR/deb" "$WORK_DIR/zip" "$WORK_DIR/setup"
dpkg-deb -x "$deb" "$WORK_DIR/deb"
unzip -q "$zip" -d "$WORK_DIR/zip"
# 7-Zip reads the installer's files: those of Program Files\Glimmora at the
# top, the saver under $SYSDIR, the installer's own under $PLUGINSDIR.
7zz x -bd -o"$WORK_DIR/setup" "$setup" >"$WORK_DIR/7zz.log" || fail "7zz could not read $setup: $(cat "$WORK_DIR/7zz.log")"

package_fields() {
    [[ $(dpkg-deb -f "$deb" Package Version Architecture) == \
        "Package: glimmora"$'\n'"Version: $version"$'\n'"Architecture: amd64" ]]
}

# Owners root, every time the commit's, both in the data and control parts.
package_members_fixed() {
    python3 - "$deb" "$epoch" <<'PYTHON'
import io, subprocess, sys, tarfile

deb, epoch = sys.argv[1], int(sys.argv[2])
for part in ("--fsys-tarfile", "--ctrl-tarfile"):
    data = subprocess.run(["dpkg-deb", part, deb], check=True, capture_output=True).stdout
    with tarfile.open(fileobj=io.BytesIO(data)) as archive:
        for member in archive.getmembers():
            assert (member.uid, member.gid, member.uname, member.gname) == (0, 0, "root", "root"), \
                (member.name, member.uid, member.gid, member.uname, member.gname)
            assert member.mtime == epoch, (member.name, member.mtime, epoch)
PYTHON
}

package_texts_have_version() {
    local doc=$WORK_DIR/deb/usr/share
    cmp -s "$doc/doc/glimmora/copyright" "$repo/packaging/copyright" || { echo "copyright differs"; return 1; }
    zcat "$doc/man/man6/glimmora.6.gz" | head -n1 | grep -qF "\"Glimmora $version\"" ||
        { echo "man page: $(zcat "$doc/man/man6/glimmora.6.gz" | head -n1)"; return 1; }
    zcat "$doc/doc/glimmora/changelog.gz" | head -n1 | grep -qF "glimmora ($version)" ||
        { echo "changelog: $(zcat "$doc/doc/glimmora/changelog.gz" | head -n1)"; return 1; }
    grep -qF "<release version=\"$version\"" "$doc/metainfo/invalid.glimmora.Glimmora.metainfo.xml" &&
        grep -qF "<project_license>MIT</project_license>" \
            "$doc/metainfo/invalid.glimmora.Glimmora.metainfo.xml"
}

# The package's extension is the build for shells 43 and 44, and its
# settings load from the schema compiled beside it.
package_has_extension() {
    local extension=$WORK_DIR/deb/usr/share/gnome-shell/extensions/glimmora@glimmora.invalid
    grep -q '"shell-version": \["43", "44"\]' "$extension/metadata.json" || return 1
    grep -q 'imports.misc.extensionUtils' "$extension/extension.js" || return 1
    [[ $(GSETTINGS_BACKEND=memory GSETTINGS_SCHEMA_DIR=$extension/schemas \
        gsettings get org.gnome.shell.extensions.glimmora program) == "'glimmora'" ]]
}

# Each bundle: the files of its build, the shell versions and entry points
# of its kind, its schema compiled, the commit's time; installed by the
# shell's own tool into a home of its own, where the shell would look.
gnome_bundles() {
    local shell bundle names home
    for shell in 43 45; do
        bundle=glimmora-$version-gnome-shell-$shell.zip
        names=$(unzip -Z1 "$bundle" | tr '\n' ' ')
        echo "$bundle: $names"
        [[ $names == "extension.js glimmora.js metadata.json preferences.js prefs.js schemas/ schemas/gschemas.compiled schemas/org.gnome.shell.extensions.glimmora.gschema.xml " ]] ||
            return 1
        home=$WORK_DIR/gnome-home-$shell
        mkdir -p "$home"
        HOME=$home gnome-extensions install "$bundle" || return 1
        local installed=$home/.local/share/gnome-shell/extensions/glimmora@glimmora.invalid
        if ((shell == 43)); then
            grep -q '"shell-version": \["43", "44"\]' "$installed/metadata.json" &&
                grep -q 'imports.misc.extensionUtils' "$installed/extension.js" || return 1
        else
            grep -q '"shell-version": \["45"' "$installed/metadata.json" &&
                grep -q '^export default class' "$installed/extension.js" &&
                grep -q '^export {Figure, Glimmora};' "$installed/glimmora.js" || return 1
        fi
        [[ -s $installed/schemas/gschemas.compiled ]] || return 1
        zip_times_are_the_commits "$bundle" || return 1
    done
}

program_prints_version() {
    local printed
    printed=$(env -u DISPLAY -u WAYLAND_DISPLAY "$WORK_DIR/deb/usr/bin/glimmora" --version)
    [[ $printed == "glimmora $version" ]] || { echo "printed: $printed"; return 1; }
}

lintian_clean_about_copyright() {
    lintian --tag-display-limit 0 "$deb" >"$WORK_DIR/lintian.log" 2>&1
    cat "$WORK_DIR/lintian.log"
    ! grep -E '^E: ' "$WORK_DIR/lintian.log" && ! grep -E '^W: .*copyright' "$WORK_DIR/lintian.log"
}

zip_lists_four_files() {
    local names
    names=$(unzip -Z1 "$zip")
    unzip -l "$zip"
    [[ $names == $'LICENSE\nREADME.txt\nglimmora.exe\nglimmora.scr' ]]
}

zip_times_are_the_commits() {
    python3 - "${1:-$zip}" "$epoch" <<'PYTHON'
import sys, time, zipfile

# A zip stores its times to two seconds.
year, month, day, hour, minute, second = time.gmtime(int(sys.argv[2]))[:6]
stamp = (year, month, day, hour, minute, second - second % 2)
for entry in zipfile.ZipFile(sys.argv[1]).infolist():
    assert entry.date_time == stamp, (entry.filename, entry.date_time, stamp)
PYTHON
}

# Every line ends in CR LF; LICENSE says what the repository's does.
windows_line_ends() {
    local file
    for file in LICENSE README.txt; do
        python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); sys.exit(not d.endswith(b"\r\n") or d.count(b"\n") != d.count(b"\r\n"))' \
            "$WORK_DIR/zip/$file" || { echo "$file has other line ends"; return 1; }
    done
    cmp -s <(tr -d '\r' <"$WORK_DIR/zip/LICENSE") "$repo/LICENSE" &&
        grep -q "^Glimmora $version for Windows" "$WORK_DIR/zip/README.txt"
}

# No time stamp in the PE header, and no symbol table.
windows_header() {
    local stamp flags
    stamp=$(x86_64-w64-mingw32-objdump -p "$WORK_DIR/zip/$1" | grep '^Time/Date')
    flags=$(x86_64-w64-mingw32-objdump -f "$WORK_DIR/zip/$1" | grep -A1 '^architecture:' | tail -n1)
    echo "$stamp; $flags"
    [[ $stamp =~ ^Time/Date[[:space:]]+Thu\ Jan\ \ 1\ 00:00:00\ 1970$ && $flags != *HAS_SYMS* ]]
}

windows_resources() {
    bash "$repo/tests/windows/test_exe_resources.sh" "$WORK_DIR/zip/$1" "$version"
}

# What the installer installs is what the zip holds, and nothing else
# besides its uninstaller and its own plug-ins.
setup_holds_the_zips_files() {
    local name listed
    listed=$(cd "$WORK_DIR/setup" && find . -type f ! -path './$PLUGINSDIR/*' | sort)
    echo "$listed"
    [[ $listed == $'./$SYSDIR/glimmora.scr\n./LICENSE\n./README.txt\n./glimmora.exe\n./uninstall.exe' ]] ||
        return 1
    cmp "$WORK_DIR/zip/glimmora.scr" "$WORK_DIR/setup/\$SYSDIR/glimmora.scr" || return 1
    for name in glimmora.exe LICENSE README.txt; do
        cmp "$WORK_DIR/zip/$name" "$WORK_DIR/setup/$name" || return 1
    done
}

# Windows shows the version in the installer's properties.
setup_version() {
    wrestool -x --raw --type=16 "$setup" | python3 -c '
import re, sys
text = sys.stdin.buffer.read().decode("utf-16-le", "replace")
version = sys.argv[1]
for key in ("ProductVersion", "FileVersion"):
    found = re.search(key + "\x00+([^\x00]*)", text)
    print(key, found and found.group(1))
    assert found and found.group(1) == version
' "$version"
}

# The same release again, a day later by the clock, in other folders, under
# another umask: the same bytes in every file.
made_again_the_same() {
    local file differ=0
    mkdir "$WORK_DIR/again"
    (umask 077 && TMPDIR=$WORK_DIR/again faketime -f +1d \
        "$repo/tools/release.sh" "${releaseOptions[@]}" "$WORK_DIR/dist-again") \
        >"$WORK_DIR/release-again.log" 2>&1 || { tail -n 30 "$WORK_DIR/release-again.log"; return 1; }
    grep '^\[release' "$WORK_DIR/release-again.log" | tail -n 1
    for file in "$deb" "$zip" "$setup" "$gnome43" "$gnome45" "$tarball" SHA256SUMS; do
        if cmp -s "$file" "$WORK_DIR/dist-again/$file"; then
            echo "same: $file"
        else
            echo "differs: $file"
            differ=1
        fi
    done
    ((differ == 0))
}

source_is_git_archive() {
    cmp <(gzip -dc "$tarball") <(git -C "$repo" archive --format=tar --prefix="glimmora-$version/" HEAD)
}

no_build_path() {
    local file found=0
    for file in "$WORK_DIR/deb/usr/bin/glimmora" "$WORK_DIR/zip/glimmora.exe" "$WORK_DIR/zip/glimmora.scr" \
        "$setup" "$WORK_DIR/setup/uninstall.exe"; do
        if grep -a -q -e "$marker" -e "$repo" "$file"; then
            echo "$file holds a build path: $(grep -a -o -e "$marker[^[:cntrl:]]*" -e "$repo[^[:cntrl:]]*" "$file" | head -n3)"
            found=1
        fi
    done
    ((found == 0))
}

check "exactly the seven files" exactly_seven_files
check "SHA256SUMS holds for the other six" sums_hold
check "the package is glimmora $version for amd64" package_fields
check "the package's files are root's, with the commit's time" package_members_fixed
check "the package's copyright, man page, changelog and AppStream file" package_texts_have_version
check "the packaged program prints its version" program_prints_version
check "the package's GNOME Shell extension, its schema compiled" package_has_extension
check "the GNOME Shell bundles: both builds, installable" gnome_bundles
check "lintian: no error, no warning about the copyright" lintian_clean_about_copyright
check "the zip lists exactly LICENSE, README.txt, glimmora.exe and glimmora.scr" zip_lists_four_files
check "the zip's entries have the commit's time" zip_times_are_the_commits
check "LICENSE and README.txt with Windows line ends" windows_line_ends
check "glimmora.exe: resources and version $version" windows_resources glimmora.exe
check "glimmora.scr: resources and version $version" windows_resources glimmora.scr
check "glimmora.exe: no time stamp, no symbols" windows_header glimmora.exe
check "glimmora.scr: no time stamp, no symbols" windows_header glimmora.scr
check "the installer holds the zip's files and its uninstaller" setup_holds_the_zips_files
check "the installer carries version $version" setup_version
check "the source archive is git archive's" source_is_git_archive
check "no build path in the binaries" no_build_path
check "made again a day later elsewhere: the same bytes" made_again_the_same
echo "Release: $passes passed, $failures failed"
((failures == 0)) || fail "$failures checks of the release failed"
echo "PASS: the release of $version"
