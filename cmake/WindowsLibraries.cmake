# Libraries of the Windows executable: everything static, so that it imports
# nothing but system DLLs. libjpeg and libpng come from
# tools/windows/fetch-and-build-libs.sh, zlib from the mingw sysroot.
if(NOT GLIMMORA_WINDOWS_DEPS)
  set(GLIMMORA_WINDOWS_DEPS ${CMAKE_BINARY_DIR}/deps/prefix)
endif()
if(NOT EXISTS ${GLIMMORA_WINDOWS_DEPS}/include/jpeglib.h OR NOT EXISTS ${GLIMMORA_WINDOWS_DEPS}/include/png.h)
  message(FATAL_ERROR "No static libjpeg/libpng in ${GLIMMORA_WINDOWS_DEPS}: run "
                      "tools/windows/fetch-and-build-libs.sh, or tools/windows/build.sh for the whole build")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH ${GLIMMORA_WINDOWS_DEPS})

set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
# Named as a file, since the sysroot also holds the DLL's import library.
find_library(ZLIB_LIBRARY NAMES libz.a REQUIRED)

add_link_options(-static)

# glibc's <cmath> declares M_PI and its kin for C++; mingw's only on request.
add_compile_definitions(_USE_MATH_DEFINES)
