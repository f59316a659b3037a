# Writes OUTPUT, a C++ source holding each NAME=FILE of RESOURCES ('|'-separated)
# as a byte array in the table that FindResourceA searches.
string(REPLACE "|" ";" entries "${RESOURCES}")
set(arrays "")
set(table "")
set(index 0)
foreach(entry ${entries})
  string(FIND "${entry}" "=" split)
  string(SUBSTRING "${entry}" 0 ${split} name)
  math(EXPR fileStart "${split} + 1")
  string(SUBSTRING "${entry}" ${fileStart} -1 file)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" hexLength)
  math(EXPR size "${hexLength} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
  string(APPEND arrays "static const unsigned char resource${index}[${size}] = {\n${bytes}};\n")
  string(APPEND table "    {\"${name}\", resource${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp"
"// Generated at build time from the files in resources/; do not edit.
#include \"platform/embedded_resources.h\"

${arrays}
const EmbeddedResource embeddedResources[] = {
${table}};
const size_t embeddedResourceCount = ${index};
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
