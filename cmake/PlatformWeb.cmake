# The browser, built with emscripten: the Win32 subset and OpenGL 1.1 of the
# platform layer over the page's canvas and WebGL 2 (platform/web), libjpeg,
# libpng and zlib built static from Debian's sources by tools/web/build-libs.sh,
# and the page's host (app/web) as the program: glimmora.js and glimmora.wasm.
if(NOT GLIMMORA_WEB_DEPS)
  set(GLIMMORA_WEB_DEPS ${CMAKE_BINARY_DIR}/deps/prefix)
endif()
if(NOT EXISTS ${GLIMMORA_WEB_DEPS}/include/jpeglib.h OR NOT EXISTS ${GLIMMORA_WEB_DEPS}/include/png.h)
  message(FATAL_ERROR "No static libjpeg/libpng in ${GLIMMORA_WEB_DEPS}: run "
                      "tools/web/build-libs.sh, or tools/web/build.sh for the whole build")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH ${GLIMMORA_WEB_DEPS})
find_library(ZLIB_LIBRARY NAMES libz.a REQUIRED)
set(ZLIB_INCLUDE_DIR ${GLIMMORA_WEB_DEPS}/include)

# WebAssembly's 128-bit vectors, which every current browser runs: the
# program's loops over pixels are written for vectors.
add_compile_options(-msimd128)

# OpenGL and GLU are the platform layer's own here, and nothing runs on a
# second thread.
add_library(OpenGL::GL INTERFACE IMPORTED)
add_library(OpenGL::GLU INTERFACE IMPORTED)
add_library(Threads::Threads INTERFACE IMPORTED)

# The RCDATA resources of the resource script, embedded as byte arrays in a
# generated source.
include(${CMAKE_CURRENT_LIST_DIR}/ResourceTable.cmake)
glimmora_embed_rcdata(EMBEDDED_SOURCE)

add_library(glimmora_platform STATIC
  ${GLIMMORA_PLATFORM_COMMON_SOURCES}
  platform/web/gl_batch.cpp
  platform/web/gl_clip.cpp
  platform/web/gl_context_state.cpp
  platform/web/gl_lists.cpp
  platform/web/gl_matrices.cpp
  platform/web/gl_pixels.cpp
  platform/web/gl_queries.cpp
  platform/web/gl_raster.cpp
  platform/web/gl_state.cpp
  platform/web/gl_textures.cpp
  platform/web/gl_vertices.cpp
  platform/web/glu.cpp
  platform/web/web_glyphs.cpp
  platform/web/web_window.cpp
  ${EMBEDDED_SOURCE})
target_include_directories(glimmora_platform PUBLIC ${CMAKE_SOURCE_DIR}/platform/include
                           PRIVATE ${CMAKE_SOURCE_DIR})

# The page's host.
add_library(glimmora_hosts STATIC app/web/web_host.cpp app/web/page_address.cpp
            app/web/drawing_ratio.cpp)

# Static data from 64 KiB up, so that no address of it passes for a numbered
# resource name; no file system but the memory one the snapshots go to.
add_executable(glimmora app/web/web_entry.cpp)
target_link_libraries(glimmora PRIVATE glimmora_hosts)
target_link_options(glimmora PRIVATE -sGLOBAL_BASE=65536 -sMAX_WEBGL_VERSION=2
  -sMIN_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
  "-sEXPORTED_RUNTIME_METHODS=['FS','UTF8ToString']" -sEXIT_RUNTIME=0)


# The page's files beside the program: the service worker, whose cache is
# named after this release's version so that a new release's files replace
# the old, and the home-screen icons, the program's icon enlarged pixel for
# pixel (32 to 192 and 512) so the pixel art stays crisp.
configure_file(${CMAKE_SOURCE_DIR}/app/web/service-worker.js.in
               ${CMAKE_BINARY_DIR}/service-worker.js @ONLY)
find_program(GLIMMORA_CONVERT convert REQUIRED)
set(GLIMMORA_PAGE_ICONS)
foreach(size 192 512)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/icon-${size}.png
    COMMAND ${GLIMMORA_CONVERT} ${CMAKE_SOURCE_DIR}/resources/glimmora_icon.png -sample ${size}x${size}
            -strip -define png:exclude-chunks=date,time ${CMAKE_BINARY_DIR}/icon-${size}.png
    DEPENDS ${CMAKE_SOURCE_DIR}/resources/glimmora_icon.png VERBATIM)
  list(APPEND GLIMMORA_PAGE_ICONS ${CMAKE_BINARY_DIR}/icon-${size}.png)
endforeach()
add_custom_target(glimmora_page_icons DEPENDS ${GLIMMORA_PAGE_ICONS})
add_dependencies(glimmora glimmora_page_icons)

set(GLIMMORA_PLATFORM_FOLDERS)
