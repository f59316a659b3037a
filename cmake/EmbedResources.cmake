# Writes OUTPUT, a C++ source holding each RCDATA resource of the resource
# script SCRIPT as a byte array in the table that FindResourceA searches.
include(${CMAKE_CURRENT_LIST_DIR}/ResourceTable.cmake)
glimmora_read_rcdata("${SCRIPT}" names files)
set(arrays "")
set(table "")
set(index 0)
foreach(name ${names})
  list(GET files ${index} file)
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
"// Generated at build time from the RCDATA of resources/glimmora.rc; do not edit.
#include \"platform/common/embedded_resources.h\"

${arrays}
const EmbeddedResource embeddedResources[] = {
${table}};
const size_t embeddedResourceCount = ${index};
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
