# Linux: the Win32 subset over SDL2 for windows, input and GL contexts,
# FreeType and fontconfig for glyphs, and the resources embedded; the X11
# screen-saver hack as the host beside the standalone program; the tools,
# the benchmark and the install rules.
find_package(SDL2 REQUIRED)
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)
find_package(X11 REQUIRED)

# The RCDATA resources of the resource script, embedded as byte arrays in a
# generated source.
include(${CMAKE_CURRENT_LIST_DIR}/ResourceTable.cmake)
set(GLIMMORA_RESOURCE_SCRIPT ${CMAKE_SOURCE_DIR}/resources/glimmora.rc)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${GLIMMORA_RESOURCE_SCRIPT})
glimmora_read_rcdata(${GLIMMORA_RESOURCE_SCRIPT} rcdataNames rcdataFiles)
set(EMBEDDED_SOURCE ${CMAKE_BINARY_DIR}/generated/embedded_resources.cpp)
add_custom_command(
  OUTPUT ${EMBEDDED_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DSCRIPT=${GLIMMORA_RESOURCE_SCRIPT} -DOUTPUT=${EMBEDDED_SOURCE}
          -P ${CMAKE_CURRENT_LIST_DIR}/EmbedResources.cmake
  DEPENDS ${GLIMMORA_RESOURCE_SCRIPT} ${rcdataFiles} ${CMAKE_CURRENT_LIST_DIR}/EmbedResources.cmake
          ${CMAKE_CURRENT_LIST_DIR}/ResourceTable.cmake
  COMMENT "Embedding RCDATA resources"
  VERBATIM)

add_library(glimmora_platform STATIC
  platform/console_signals.cpp
  platform/cursor.cpp
  platform/display.cpp
  platform/fonts.cpp
  platform/foreign_window.cpp
  platform/freed_memory.cpp
  platform/gl_context.cpp
  platform/idle_inhibit.cpp
  platform/kernel.cpp
  platform/keys.cpp
  platform/message_box.cpp
  platform/messages.cpp
  platform/resources.cpp
  platform/window.cpp
  platform/window_class.cpp
  ${EMBEDDED_SOURCE})
target_include_directories(glimmora_platform PUBLIC ${CMAKE_SOURCE_DIR}/platform/include
                           PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(glimmora_platform PUBLIC SDL2::SDL2 Freetype::Freetype Fontconfig::Fontconfig
                      ${X11_LIBRARIES} OpenGL::GL)
if(X11_Xss_FOUND)
  target_link_libraries(glimmora_platform PUBLIC ${X11_Xss_LIB})
  target_compile_definitions(glimmora_platform PRIVATE GLIMMORA_HAVE_XSS=1)
endif()

# The X11 screen-saver hack: the program drawing into a host's window.
add_library(glimmora_hosts STATIC
  app/scene_settings.cpp
  app/x11_hack/hack_options.cpp
  app/x11_hack/hack_run.cpp)

add_executable(glimmora app/linux_entry.cpp platform/entry/main.cpp)
target_link_libraries(glimmora PRIVATE glimmora_hosts)

set(GLIMMORA_PLATFORM_FOLDERS tools bench)
include(${CMAKE_CURRENT_LIST_DIR}/Install.cmake)
