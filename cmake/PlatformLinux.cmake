# Linux: the Win32 subset over SDL2 for windows, input and GL contexts,
# X11 for windows of other programs, Wayland and EGL for layer surfaces,
# FreeType and fontconfig for glyphs, and the resources embedded; the X11
# screen-saver hack as the host beside the standalone program; the tools,
# the benchmark and the install rules.
find_package(SDL2 REQUIRED)
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)
find_package(X11 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(WAYLAND REQUIRED IMPORTED_TARGET wayland-client wayland-egl egl)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
pkg_get_variable(WAYLAND_SCANNER wayland-scanner wayland_scanner)

# Client code for the Wayland protocols of layer surfaces, made at build time
# from the descriptions the system's packages install: xdg-output and
# ext-idle-notify from wayland-protocols, KDE's idle protocol from
# plasma-wayland-protocols, and wlr-layer-shell from the only Debian packages
# that ship it: the sources of librust-wayland-protocols-dev on Debian 12, of
# librust-wayland-protocols-wlr-dev on Debian 13 (its crate moved there).
file(GLOB_RECURSE layerShellCandidates
     /usr/share/cargo/registry/wayland-protocols-*/wlr-layer-shell-unstable-v1.xml)
if(layerShellCandidates)
  list(GET layerShellCandidates 0 GLIMMORA_LAYER_SHELL_XML)
endif()
find_file(GLIMMORA_KDE_IDLE_XML idle.xml PATHS /usr/share/plasma-wayland-protocols NO_DEFAULT_PATH)
if(NOT GLIMMORA_LAYER_SHELL_XML OR NOT GLIMMORA_KDE_IDLE_XML OR NOT WAYLAND_PROTOCOLS_DIR)
  message(FATAL_ERROR "Wayland protocol descriptions missing: install wayland-protocols, "
                      "plasma-wayland-protocols and librust-wayland-protocols-dev "
                      "(librust-wayland-protocols-wlr-dev on Debian 13)")
endif()
set(GLIMMORA_WAYLAND_PROTOCOLS
    "wlr-layer-shell-unstable-v1=${GLIMMORA_LAYER_SHELL_XML}"
    "xdg-output-unstable-v1=${WAYLAND_PROTOCOLS_DIR}/unstable/xdg-output/xdg-output-unstable-v1.xml"
    "ext-idle-notify-v1=${WAYLAND_PROTOCOLS_DIR}/staging/ext-idle-notify/ext-idle-notify-v1.xml"
    "kde-idle=${GLIMMORA_KDE_IDLE_XML}"
    # Layer surfaces name xdg-shell's popups.
    "xdg-shell=${WAYLAND_PROTOCOLS_DIR}/stable/xdg-shell/xdg-shell.xml")
# Client code of Wayland protocols, made by wayland-scanner into DIR from
# "name=description.xml" pairs; the generated headers and sources go to
# OUT_VAR. The tests' helper uses it too.
function(glimmora_wayland_client_code DIR OUT_VAR)
  set(sources)
  foreach(protocol ${ARGN})
    string(REGEX REPLACE "=.*" "" protocolName "${protocol}")
    string(REGEX REPLACE "^[^=]*=" "" protocolXml "${protocol}")
    set(header ${DIR}/${protocolName}-client-protocol.h)
    set(code ${DIR}/${protocolName}-protocol.c)
    add_custom_command(
      OUTPUT ${header} ${code}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${DIR}
      COMMAND ${WAYLAND_SCANNER} client-header ${protocolXml} ${header}
      COMMAND ${WAYLAND_SCANNER} private-code ${protocolXml} ${code}
      DEPENDS ${protocolXml}
      COMMENT "Generating the client code of ${protocolName}"
      VERBATIM)
    list(APPEND sources ${header} ${code})
  endforeach()
  set(${OUT_VAR} ${sources} PARENT_SCOPE)
endfunction()
set(WAYLAND_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated/wayland)
glimmora_wayland_client_code(${WAYLAND_GENERATED_DIR} WAYLAND_GENERATED_SOURCES
                             ${GLIMMORA_WAYLAND_PROTOCOLS})

# The RCDATA resources of the resource script, embedded as byte arrays in a
# generated source.
include(${CMAKE_CURRENT_LIST_DIR}/ResourceTable.cmake)
glimmora_embed_rcdata(EMBEDDED_SOURCE)

add_library(glimmora_platform STATIC
  ${GLIMMORA_PLATFORM_COMMON_SOURCES}
  platform/linux/console_signals.cpp
  platform/linux/descriptor_wait.cpp
  platform/linux/freed_memory.cpp
  platform/linux/freetype_glyphs.cpp
  platform/linux/linux_backends.cpp
  platform/linux/process_end.cpp
  platform/sdl/sdl_context.cpp
  platform/sdl/sdl_cursor.cpp
  platform/sdl/sdl_display.cpp
  platform/sdl/sdl_events.cpp
  platform/sdl/sdl_foreign_window.cpp
  platform/sdl/sdl_idle_inhibit.cpp
  platform/sdl/sdl_keys.cpp
  platform/sdl/sdl_message_box.cpp
  platform/sdl/sdl_window.cpp
  platform/wayland/wayland_connection.cpp
  platform/wayland/wayland_layer_window.cpp
  platform/x11/x11_foreign_window.cpp
  ${WAYLAND_GENERATED_SOURCES}
  ${EMBEDDED_SOURCE})
target_include_directories(glimmora_platform PUBLIC ${CMAKE_SOURCE_DIR}/platform/include
                           PRIVATE ${CMAKE_SOURCE_DIR} ${WAYLAND_GENERATED_DIR})
target_link_libraries(glimmora_platform PUBLIC SDL2::SDL2 Freetype::Freetype Fontconfig::Fontconfig
                      ${X11_LIBRARIES} OpenGL::GL PkgConfig::WAYLAND)
if(X11_Xss_FOUND)
  target_link_libraries(glimmora_platform PUBLIC ${X11_Xss_LIB})
  target_compile_definitions(glimmora_platform PRIVATE GLIMMORA_HAVE_XSS=1)
endif()

# The hosts beside the standalone program: the X11 screen-saver hack, which
# draws into a host's window, the Wayland layer surfaces and the GNOME Shell
# extension's figures. The program's
# help gathers a section from each.
add_library(glimmora_hosts STATIC
  app/program_help.cpp
  app/scene_settings.cpp
  app/x11_hack/hack_options.cpp
  app/x11_hack/hack_run.cpp
  app/wayland_layers/layer_options.cpp
  app/wayland_layers/layer_parent.cpp
  app/wayland_layers/layer_run.cpp
  app/gnome_shell/shell_figure_options.cpp
  app/gnome_shell/shell_figure_run.cpp)

add_executable(glimmora app/linux_entry.cpp platform/linux/linux_main.cpp)
target_link_libraries(glimmora PRIVATE glimmora_hosts)
target_compile_definitions(glimmora PRIVATE GLIMMORA_VERSION="${PROJECT_VERSION}")

set(GLIMMORA_PLATFORM_FOLDERS tools bench)
include(${CMAKE_CURRENT_LIST_DIR}/Install.cmake)
