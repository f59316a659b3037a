#!/usr/bin/env bash
# The Windows executable (and the same program as glimmora.scr) stands alone:
# it imports only system DLLs (advapi32 for the screen saver's registry
# setting), and its resources (language 1033) hold the two JPEG masks byte
# for byte, the icon group, the string, the settings dialog, the version
# resource with the project's version and the application manifest.
#
#   test_exe_resources.sh PATH/TO/glimmora.exe|glimmora.scr VERSION
set -uo pipefail

exe=$(realpath "${1:?usage: $0 glimmora.exe|glimmora.scr VERSION}")
version=${2:?usage: $0 glimmora.exe|glimmora.scr VERSION}
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$repo/tests/toolbox.sh"
failures=0
check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAIL: $what" >&2
        failures=$((failures + 1))
    fi
}

system_dlls_only() {
    local imports others
    imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
    echo "imports: $(echo $imports)"
    others=$(echo "$imports" |
        grep -v -i -x -E '(kernel32|user32|gdi32|advapi32|opengl32|glu32|msvcrt)(\.dll)?')
    [[ -n $imports && -z $others ]] || { echo "not a system DLL: $others"; return 1; }
}

resource() {
    wrestool -x --raw --type="$1" --name="$2" --language=1033 "$exe"
}

same_bytes_as() {
    cmp -s <(resource 10 "$1") "$repo/resources/$2"
}

listed_resources() {
    local listing
    listing=$(wrestool -l "$exe")
    echo "$listing"
    for entry in "--type=10 --name='JPEG_DISCS_MASK'" "--type=10 --name='LOGO_MASK'" \
        "--type=14 --name=1" "--type=6 --name=1" "--type=5 --name=104" "--type=16 --name=1" \
        "--type=24 --name=1"; do
        grep -q -F -- "$entry --language=1033 " <<<"$listing" || { echo "missing: $entry"; return 1; }
    done
}

# Icon group, string table block and dialog template, read field by field.
structured_resources() {
    python3 - <(resource 14 1) <(resource 6 1) <(resource 5 104) <<'PYTHON'
import struct, sys

group, strings, dialog = (open(path, "rb").read() for path in sys.argv[1:4])

reserved, kind, count = struct.unpack_from("<HHH", group)
icons = [struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i) for i in range(count)]
sizes = sorted((w, h, colours, bits) for w, h, colours, _, _, bits, _, _ in icons)
assert (kind, count, len(group)) == (1, 2, 34), (kind, count, len(group))
assert sizes == [(16, 16, 16, 4), (32, 32, 16, 4)], sizes

def utf16(data, at):
    end = at
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[at:end].decode("utf-16-le"), end + 2

# Block 1 holds strings 0 to 15, each a length and UTF-16 text.
table, at = [], 0
for _ in range(16):
    (length,) = struct.unpack_from("<H", strings, at)
    table.append(strings[at + 2:at + 2 + 2 * length].decode("utf-16-le"))
    at += 2 + 2 * length
assert table[1] == "Vitrel screen saver", table[1]

style, exStyle, items, x, y, cx, cy = struct.unpack_from("<IIHhhhh", dialog)
assert (items, cx, cy) == (4, 228, 102), (items, cx, cy)
assert dialog[18:22] == b"\0\0\0\0", "menu or class given"
caption, at = utf16(dialog, 22)
(points,) = struct.unpack_from("<H", dialog, at)
face, at = utf16(dialog, at + 2)
assert (caption, points, face) == ("Vitrel", 8, "MS Sans Serif"), (caption, points, face)
controls = {}
for _ in range(items):
    at = (at + 3) & ~3
    style, exStyle, x, y, w, h, ident, marker, atom = struct.unpack_from("<IIhhhhHHH", dialog, at)
    text, at = utf16(dialog, at + 22)
    at += 2  # no creation data
    controls[text] = (ident if ident != 0xFFFF else -1, atom, style & 0xF)
BUTTON, STATIC = 0x80, 0x82
assert controls == {
    "Use Mirrors": (1001, BUTTON, 3),   # automatic check box
    "OK": (1, BUTTON, 1),               # default push button
    "Cancel": (2, BUTTON, 0),
    "Version 1.0": (-1, STATIC, 0),
}, controls
print("icons %s; string 1 %r; dialog %dx%d %r %d-point %r; controls %s"
      % (sizes, table[1], cx, cy, caption, points, face, sorted(controls)))
PYTHON
}

# The application manifest (type 24, id 1): per-monitor DPI awareness v2
# with the older flag beside it, and common controls 6.
manifest() {
    python3 - <(wrestool -x --raw --type=24 --name=1 "$exe") <<'PYTHON'
import sys
import xml.etree.ElementTree as tree

root = tree.parse(sys.argv[1]).getroot()
texts = {element.tag.split("}")[1]: (element.text or "").strip() for element in root.iter()}
identities = [element.attrib for element in root.iter()
              if element.tag.endswith("assemblyIdentity")]
controls = [i for i in identities if i.get("name") == "Microsoft.Windows.Common-Controls"]
assert texts.get("dpiAwareness", "").split(",")[0] == "PerMonitorV2", texts.get("dpiAwareness")
assert texts.get("dpiAware") == "true/pm", texts.get("dpiAware")
assert [c.get("version") for c in controls] == ["6.0.0.0"], controls
print("manifest: dpiAwareness %r, dpiAware %r, common controls %s"
      % (texts["dpiAwareness"], texts["dpiAware"], controls[0]["version"]))
PYTHON
}

# The fixed part's file and product versions, and the strings Windows shows
# in the file's properties, in the US English Unicode table.
version_resource() {
    python3 - <(resource 16 1) "$version" "$(basename "$exe")" <<'PYTHON'
import struct, sys

data, version, fileName = open(sys.argv[1], "rb").read(), sys.argv[2], sys.argv[3]

def node(at):
    """One block: its key, its value's bytes and its children."""
    length, valueLength, kind = struct.unpack_from("<HHH", data, at)
    end = at + 6
    while data[end:end + 2] != b"\0\0":
        end += 2
    key = data[at + 6:end].decode("utf-16-le")
    value = (end + 2 + 3) & ~3
    size = valueLength * 2 if kind == 1 else valueLength
    children, child = [], (value + size + 3) & ~3
    while child < at + length:
        children.append(node(child))
        child = (child + children[-1][3] + 3) & ~3
    return key, data[value:value + size], children, length

key, fixed, children, _ = node(0)
assert key == "VS_VERSION_INFO", key
signature, _, fileMs, fileLs, productMs, productLs = struct.unpack_from("<6I", fixed)
assert signature == 0xFEEF04BD, hex(signature)
numbers = [int(part) for part in version.split(".")] + [0]
asWords = lambda ms, ls: [ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF]
assert asWords(fileMs, fileLs) == numbers, (asWords(fileMs, fileLs), numbers)
assert asWords(productMs, productLs) == numbers, (asWords(productMs, productLs), numbers)
tables = {name: table for name, _, table, _ in children}
usEnglish = next(table for name, _, table, _ in tables["StringFileInfo"] if name == "040904B0")
strings = {name: text.decode("utf-16-le").rstrip("\0") for name, text, _, _ in usEnglish}
assert strings["FileVersion"] == version and strings["ProductVersion"] == version, strings
assert strings["ProductName"] == "Glimmora", strings
assert strings["OriginalFilename"] == fileName, strings
assert strings["FileDescription"].startswith("Glimmora"), strings
assert "2026 The Glimmora developers" in strings["LegalCopyright"], strings
print("version %s; %s" % (".".join(map(str, numbers)), strings))
PYTHON
}

check "imports only system DLLs" system_dlls_only
check "lists RCDATA, icon group, string, dialog, version and manifest in language 1033" listed_resources
check "JPEG_DISCS_MASK is resources/discs_mask.jpg" same_bytes_as JPEG_DISCS_MASK discs_mask.jpg
check "LOGO_MASK is resources/logo_mask.jpg" same_bytes_as LOGO_MASK logo_mask.jpg
check "icon group, string 1 and dialog 104 hold what they should" structured_resources
check "the manifest asks for per-monitor DPI v2 and common controls 6" manifest
check "the version resource holds version $version" version_resource
((failures == 0)) || fail "$failures of the checks of $(basename "$exe")"
echo "PASS: imports and resources of $(basename "$exe")"
