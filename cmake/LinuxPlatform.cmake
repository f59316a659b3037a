# The Linux side of the Win32 subset: SDL2 for windows, input and GL
# contexts, FreeType and fontconfig for glyphs, and the embedded resources.
find_package(SDL2 REQUIRED)
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)
find_package(X11 REQUIRED)

# The RCDATA resources, embedded as byte arrays in a generated source.
set(GLIMMORA_RCDATA
    JPEG_DISCS_MASK ${CMAKE_SOURCE_DIR}/resources/discs_mask.jpg
    LOGO_MASK ${CMAKE_SOURCE_DIR}/resources/logo_mask.jpg)
set(EMBEDDED_SOURCE ${CMAKE_BINARY_DIR}/generated/embedded_resources.cpp)
set(EMBED_FILES)
set(EMBED_ARGS)
list(LENGTH GLIMMORA_RCDATA rcdataLength)
math(EXPR rcdataLast "${rcdataLength} - 1")
foreach(index RANGE 0 ${rcdataLast} 2)
  math(EXPR fileIndex "${index} + 1")
  list(GET GLIMMORA_RCDATA ${index} resourceName)
  list(GET GLIMMORA_RCDATA ${fileIndex} resourceFile)
  list(APPEND EMBED_FILES ${resourceFile})
  list(APPEND EMBED_ARGS "${resourceName}=${resourceFile}")
endforeach()
string(REPLACE ";" "|" EMBED_ARGS_JOINED "${EMBED_ARGS}")
add_custom_command(
  OUTPUT ${EMBEDDED_SOURCE}
  COMMAND ${CMAKE_COMMAND} "-DRESOURCES=${EMBED_ARGS_JOINED}" -DOUTPUT=${EMBEDDED_SOURCE}
          -P ${CMAKE_SOURCE_DIR}/cmake/EmbedResources.cmake
  DEPENDS ${EMBED_FILES} ${CMAKE_SOURCE_DIR}/cmake/EmbedResources.cmake
  COMMENT "Embedding RCDATA resources"
  VERBATIM)

file(GLOB PLATFORM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/*.cpp)
add_library(glimmora_platform STATIC ${PLATFORM_SOURCES} ${EMBEDDED_SOURCE})
target_include_directories(glimmora_platform PUBLIC ${CMAKE_SOURCE_DIR}/platform/include
                           PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(glimmora_platform PUBLIC SDL2::SDL2 Freetype::Freetype Fontconfig::Fontconfig
                      ${X11_LIBRARIES} OpenGL::GL)
if(X11_Xss_FOUND)
  target_link_libraries(glimmora_platform PUBLIC ${X11_Xss_LIB})
  target_compile_definitions(glimmora_platform PRIVATE GLIMMORA_HAVE_XSS=1)
endif()
