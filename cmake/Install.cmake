# What `cmake --install` puts under the prefix: the program, the same program
# as an X screen-saver hack, the hack's settings for the saver's dialog, a
# desktop entry, icons and the manual page.
include(GNUInstallDirs)

install(TARGETS glimmora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The hack is the program itself, reached through a relative link so that
# any prefix works.
set(HACK_LINK ${CMAKE_BINARY_DIR}/install/glimmora)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install)
file(RELATIVE_PATH HACK_TARGET ${CMAKE_INSTALL_FULL_LIBEXECDIR}/xscreensaver
     ${CMAKE_INSTALL_FULL_BINDIR}/glimmora)
file(CREATE_LINK ${HACK_TARGET} ${HACK_LINK} SYMBOLIC)
install(FILES ${HACK_LINK} DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
