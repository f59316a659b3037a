# The unit tests, cross-built for Windows; tools/windows/run-wine-tests.sh runs
# glimmora_tests.exe under Wine, so the numbers are checked on both platforms.
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(GLIMMORA_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to cross-build")
add_subdirectory(${GLIMMORA_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# unit/ builds for Windows; unit_linux/ stays on Linux. The GL context comes
# from WGL here (support/headless_gl_wgl.cpp), and the tests find the masks
# with FindResourceA, so they carry the program's resources. The screen
# saver's registry settings exist only here.
file(GLOB TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/unit/*.cpp)
add_executable(glimmora_tests ${TEST_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/windows/saver_settings_test.cpp
               ${CMAKE_SOURCE_DIR}/resources/glimmora.rc)
target_link_libraries(glimmora_tests PRIVATE glimmora_test_support glimmora_shell GTest::gtest
                      GTest::gtest_main)
target_compile_definitions(glimmora_tests PRIVATE
                           GLIMMORA_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures"
                           GLIMMORA_RESOURCES="${CMAKE_SOURCE_DIR}/resources")

# The screen saver tests' stand-in for the system's settings: a host window
# for the preview, and a reader of the settings dialog's check box.
add_executable(glimmora_saver_host ${CMAKE_CURRENT_SOURCE_DIR}/windows/saver_host.cpp)
