# The unit tests, cross-built for Windows; tools/windows/run-wine-tests.sh runs
# glimmora_tests.exe under Wine, so the numbers are checked on both platforms.
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(GLIMMORA_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to cross-build")
add_subdirectory(${GLIMMORA_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# The GL context of the tests comes from WGL here instead of EGL. Tests of the
# Linux side of the Win32 subset (unit/platform_*_test.cpp), tests that run on
# SDL's offscreen video driver, and test files that include a POSIX system
# header (processes, signals, file modes) or glibc's <malloc.h> (allocation
# sizes) stay on Linux.
file(GLOB TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/unit/*.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp)
list(FILTER TEST_SOURCES EXCLUDE REGEX "/support/headless_gl\\.cpp$")
list(FILTER TEST_SOURCES EXCLUDE REGEX "/unit/platform_[^/]*_test\\.cpp$")
# The X11 hack's options and the Linux entry's help are built on Linux only.
list(FILTER TEST_SOURCES EXCLUDE REGEX "/unit/(hack_options|program_help)_test\\.cpp$")
foreach(source ${TEST_SOURCES})
  file(STRINGS ${source} linuxIncludes
               REGEX "^#include (<(unistd|signal|malloc|sys/[a-z_]+)\\.h>|\"support/offscreen_video\\.h\")")
  if(linuxIncludes)
    list(REMOVE_ITEM TEST_SOURCES ${source})
  endif()
endforeach()
# The tests find the masks with FindResourceA, so they carry the same resources.
# The screen saver's registry settings exist only here.
add_executable(glimmora_tests ${TEST_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/windows/headless_gl_wgl.cpp
               ${CMAKE_CURRENT_SOURCE_DIR}/windows/saver_settings_test.cpp
               ${CMAKE_SOURCE_DIR}/resources/glimmora.rc)
target_include_directories(glimmora_tests PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(glimmora_tests PRIVATE glimmora_hosts GTest::gtest GTest::gtest_main)
target_compile_definitions(glimmora_tests PRIVATE
                           GLIMMORA_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures"
                           GLIMMORA_RESOURCES="${CMAKE_SOURCE_DIR}/resources")

# The screen saver tests' stand-in for the system's settings: a host window
# for the preview, and a reader of the settings dialog's check box.
add_executable(glimmora_saver_host ${CMAKE_CURRENT_SOURCE_DIR}/windows/saver_host.cpp)
