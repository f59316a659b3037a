# Windows, cross-built with mingw-w64: every library static, so that the
# executable imports nothing but system DLLs (libjpeg and libpng from
# tools/windows/fetch-and-build-libs.sh, zlib from the mingw sysroot); the
# Win32 API itself as the platform; the screen saver (glimmora.scr) as the
# host beside the standalone program.
enable_language(RC)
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
# No time stamp in the executables' headers: the same sources give the same
# bytes.
add_link_options(-Wl,--no-insert-timestamp)

# glibc's <cmath> declares M_PI and its kin for C++; mingw's only on request.
add_compile_definitions(_USE_MATH_DEFINES)

add_library(glimmora_platform INTERFACE)
target_link_libraries(glimmora_platform INTERFACE opengl32 glu32 gdi32)

# The screen saver: its command line, its settings and its windows.
add_library(glimmora_hosts STATIC
  app/windows_saver/saver_command.cpp
  app/windows_saver/saver_entry.cpp
  app/windows_saver/saver_settings.cpp
  app/windows_saver/saver_window.cpp)
target_link_libraries(glimmora_hosts PUBLIC advapi32)

# Each file's version resource, made from the project's version.
foreach(file glimmora.exe glimmora.scr)
  if(file STREQUAL glimmora.scr)
    set(GLIMMORA_FILE_DESCRIPTION "Glimmora kaleidoscope screen saver")
  else()
    set(GLIMMORA_FILE_DESCRIPTION "Glimmora kaleidoscope")
  endif()
  set(GLIMMORA_FILE_NAME ${file})
  configure_file(${CMAKE_SOURCE_DIR}/resources/version.rc.in
                 ${CMAKE_BINARY_DIR}/generated/version-${file}.rc @ONLY)
endforeach()

add_executable(glimmora WIN32 app/windows_entry.cpp resources/glimmora.rc
                                ${CMAKE_BINARY_DIR}/generated/version-glimmora.exe.rc)
# The same program under the name the system runs screen savers by.
add_executable(glimmora_saver WIN32 app/windows_entry.cpp resources/glimmora.rc
                                      ${CMAKE_BINARY_DIR}/generated/version-glimmora.scr.rc)
set_target_properties(glimmora_saver PROPERTIES OUTPUT_NAME glimmora SUFFIX .scr)
target_link_libraries(glimmora PRIVATE glimmora_hosts)
target_link_libraries(glimmora_saver PRIVATE glimmora_hosts)

# The text files of the release's zip beside the two executables, with
# Windows line ends (tools/release.sh).
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/README.txt.in ${CMAKE_BINARY_DIR}/zip/README.txt
               @ONLY NEWLINE_STYLE CRLF)
configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/zip/LICENSE @ONLY NEWLINE_STYLE CRLF)

# The installer, glimmora-VERSION-windows-x64-setup.exe, made by makensis
# from packaging/windows/glimmora.nsi out of the zip's folder (the two
# executables are copied there first), so the installer and the zip carry
# the same bytes. The one recipe for the tests and for tools/release.sh.
find_program(GLIMMORA_MAKENSIS makensis)
if(NOT GLIMMORA_MAKENSIS)
  message(FATAL_ERROR "No makensis for the Windows installer: run tools/install-deps.sh (Debian's nsis)")
endif()
set(GLIMMORA_SETUP ${CMAKE_BINARY_DIR}/glimmora-${PROJECT_VERSION}-windows-x64-setup.exe)
set(GLIMMORA_NSI ${CMAKE_SOURCE_DIR}/packaging/windows/glimmora.nsi)
add_custom_command(
  OUTPUT ${GLIMMORA_SETUP}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:glimmora> $<TARGET_FILE:glimmora_saver> ${CMAKE_BINARY_DIR}/zip/
  COMMAND ${GLIMMORA_MAKENSIS} -V2 -INPUTCHARSET UTF8 -DVERSION=${PROJECT_VERSION} -DFILES=${CMAKE_BINARY_DIR}/zip
          -DICON=${CMAKE_SOURCE_DIR}/resources/glimmora.ico -DOUTFILE=${GLIMMORA_SETUP} ${GLIMMORA_NSI}
  DEPENDS glimmora glimmora_saver ${GLIMMORA_NSI} ${CMAKE_BINARY_DIR}/zip/README.txt ${CMAKE_BINARY_DIR}/zip/LICENSE
          ${CMAKE_SOURCE_DIR}/resources/glimmora.ico
  COMMENT "Windows installer ${GLIMMORA_SETUP}"
  VERBATIM)
add_custom_target(glimmora_setup ALL DEPENDS ${GLIMMORA_SETUP})

set(GLIMMORA_PLATFORM_FOLDERS)
