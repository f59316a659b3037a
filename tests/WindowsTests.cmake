# The portable unit tests, cross-built for Windows; tools/windows/run-wine-tests.sh
# runs glimmora_tests.exe under Wine, so the numbers are checked on both platforms.
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(GLIMMORA_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to cross-build")
add_subdirectory(${GLIMMORA_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

file(GLOB TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/unit/*.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp)
# Tests that need an EGL context (unit/*_gl_test.cpp) or the Linux side of the
# Win32 subset (unit/platform_*_test.cpp) stay on Linux.
list(FILTER TEST_SOURCES EXCLUDE REGEX "/unit/(.*_gl|platform_.*)_test\\.cpp$")
list(FILTER TEST_SOURCES EXCLUDE REGEX "/support/headless_gl\\.cpp$")
add_executable(glimmora_tests ${TEST_SOURCES})
target_include_directories(glimmora_tests PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(glimmora_tests PRIVATE glimmora_shell GTest::gtest GTest::gtest_main)
target_compile_definitions(glimmora_tests PRIVATE
                           GLIMMORA_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures"
                           GLIMMORA_RESOURCES="${CMAKE_SOURCE_DIR}/resources")
