# The unit tests, cross-built for Windows and run under Wine (below), so the
# numbers are checked on both platforms.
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
target_link_libraries(glimmora_tests PRIVATE glimmora_test_support glimmora_hosts GTest::gtest
                      GTest::gtest_main)
target_compile_definitions(glimmora_tests PRIVATE
                           GLIMMORA_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures"
                           GLIMMORA_RESOURCES="${CMAKE_SOURCE_DIR}/resources")

# The screen saver tests' stand-in for the system's settings: a host window
# for the preview, and a reader of the settings dialog's check box.
add_executable(glimmora_saver_host ${CMAKE_CURRENT_SOURCE_DIR}/windows/saver_host.cpp)

# The Windows tests run on the Linux host (ctest runs there even for this
# cross build): the executables' imports and resources, and under Wine on
# an Xvfb of each test's own the unit tests, the program and every screen
# saver mode. Wine's prefix is made once for all of them, since making it is
# the slow part, and removed after the last.
set(WINDOWS_TESTS ${CMAKE_CURRENT_SOURCE_DIR}/windows)
set(WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
add_test(NAME wine_prefix.make COMMAND bash ${WINDOWS_TESTS}/wine_prefix.sh make ${WINE_PREFIX})
add_test(NAME wine_prefix.remove COMMAND bash ${WINDOWS_TESTS}/wine_prefix.sh remove ${WINE_PREFIX})
set_tests_properties(wine_prefix.make PROPERTIES FIXTURES_SETUP wine_prefix)
set_tests_properties(wine_prefix.remove PROPERTIES FIXTURES_CLEANUP wine_prefix)

set(EXE $<TARGET_FILE:glimmora>)
set(SCR $<TARGET_FILE:glimmora_saver>)
set(HOST $<TARGET_FILE:glimmora_saver_host>)
add_test(NAME windows.exe_resources COMMAND bash ${WINDOWS_TESTS}/test_exe_resources.sh ${EXE}
                                             ${PROJECT_VERSION})
add_test(NAME windows.scr_resources COMMAND bash ${WINDOWS_TESTS}/test_exe_resources.sh ${SCR}
                                             ${PROJECT_VERSION})
add_test(NAME windows.unit_tests_under_wine
         COMMAND bash ${WINDOWS_TESTS}/test_unit_tests_under_wine.sh $<TARGET_FILE:glimmora_tests>)
add_test(NAME windows.exe_under_wine COMMAND bash ${WINDOWS_TESTS}/test_exe_under_wine.sh ${EXE})
add_test(NAME windows.saver_full_screen
         COMMAND bash ${WINDOWS_TESTS}/test_saver_full_screen.sh ${SCR} ${HOST})
add_test(NAME windows.saver_monitors COMMAND bash ${WINDOWS_TESTS}/test_saver_monitors.sh ${SCR})
add_test(NAME windows.saver_preview COMMAND bash ${WINDOWS_TESTS}/test_saver_preview.sh ${SCR} ${HOST})
add_test(NAME windows.saver_settings COMMAND bash ${WINDOWS_TESTS}/test_saver_settings.sh ${SCR} ${HOST})
add_test(NAME windows.saver_arguments
         COMMAND bash ${WINDOWS_TESTS}/test_saver_arguments.sh ${SCR} ${EXE} ${HOST})
add_test(NAME windows.apt_untouched COMMAND bash ${WINDOWS_TESTS}/test_apt_untouched.sh)
# The installer in a Wine prefix of its own (it compares the prefix before
# and after), with the files of the zip it must have installed.
add_test(NAME windows.installer
         COMMAND bash ${WINDOWS_TESTS}/test_installer.sh ${GLIMMORA_SETUP} ${CMAKE_BINARY_DIR}/zip
                 ${PROJECT_VERSION})
set(UNDER_WINE windows.unit_tests_under_wine windows.exe_under_wine windows.saver_full_screen
               windows.saver_monitors windows.saver_preview windows.saver_settings windows.saver_arguments)
# One at a time: each drives an X server and Wine, and a loaded machine is
# what makes such tests flaky.
set_tests_properties(windows.exe_resources windows.scr_resources windows.apt_untouched
                     windows.installer ${UNDER_WINE} wine_prefix.make wine_prefix.remove
                     PROPERTIES LABELS windows RUN_SERIAL TRUE TIMEOUT 900)
set_tests_properties(windows.installer PROPERTIES ENVIRONMENT WINEDEBUG=-all)
set_tests_properties(${UNDER_WINE} PROPERTIES FIXTURES_REQUIRED wine_prefix
                     ENVIRONMENT "WINEPREFIX=${WINE_PREFIX};WINEDEBUG=-all")
# Two monitors need Xorg, which runs only as root: skipped without.
set_tests_properties(windows.saver_monitors PROPERTIES SKIP_RETURN_CODE 77)
