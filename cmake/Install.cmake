# What `cmake --install` puts under the prefix: the program, the same program
# as an X screen-saver hack, the hack's settings for the saver's dialog, the
# theme that the MATE and Xfce savers list, a desktop entry, its AppStream
# description, icons, the manual page and the GNOME Shell extension.
include(GNUInstallDirs)

# The version of project() is the only one written down: the AppStream
# release, the manual page's footer and the changelog's entry take it from
# there, and the package's version too (below).
set(CONFIGURED_DIR ${CMAKE_BINARY_DIR}/install/configured)
foreach(file glimmora.6 changelog invalid.glimmora.Glimmora.metainfo.xml)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/${file}.in ${CONFIGURED_DIR}/${file} @ONLY)
endforeach()

install(TARGETS glimmora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The hack is the program itself, reached through a relative link so that
# any prefix works.
set(HACK_LINK ${CMAKE_BINARY_DIR}/install/glimmora)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install)
file(RELATIVE_PATH HACK_TARGET ${CMAKE_INSTALL_FULL_LIBEXECDIR}/xscreensaver
     ${CMAKE_INSTALL_FULL_BINDIR}/glimmora)
file(CREATE_LINK ${HACK_TARGET} ${HACK_LINK} SYMBOLIC)
install(FILES ${HACK_LINK} DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)

install(FILES ${CMAKE_SOURCE_DIR}/packaging/glimmora.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
# The theme by which the MATE and Xfce savers list the hack and run it. It
# names the hack by its full path, and the prefix is known only as the files
# are installed (cpack installs under /usr whatever the build's prefix), so
# it is written then. Its name is the settings file's: Xfce's saver finds the
# hack's settings by the theme's name.
set(SAVER_THEME ${CMAKE_BINARY_DIR}/install/saver-theme/glimmora.desktop)
install(
  CODE "set(libexec \"${CMAKE_INSTALL_LIBEXECDIR}\")
        if(NOT IS_ABSOLUTE \"\${libexec}\")
          set(libexec \"\${CMAKE_INSTALL_PREFIX}/\${libexec}\")
        endif()
        set(hack \"\${libexec}/xscreensaver/glimmora\")
        configure_file(\"${CMAKE_SOURCE_DIR}/packaging/glimmora-saver-theme.desktop.in\"
                       \"${SAVER_THEME}\" @ONLY)")
install(FILES ${SAVER_THEME} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications/screensavers)
# The desktop entry and the software centres' description share the
# program's AppStream id.
set(APPSTREAM_ID invalid.glimmora.Glimmora)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${APPSTREAM_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CONFIGURED_DIR}/${APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual page and the changelog, compressed as Debian wants them (no
# name or time stamp in the gzip header, so builds are reproducible).
find_program(GZIP_PROGRAM gzip REQUIRED)
set(COMPRESSED_DOCS)
foreach(doc glimmora.6 changelog)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/install/${doc}.gz
    COMMAND ${GZIP_PROGRAM} -9nc ${CONFIGURED_DIR}/${doc} > ${CMAKE_BINARY_DIR}/install/${doc}.gz
    DEPENDS ${CONFIGURED_DIR}/${doc}
    VERBATIM)
  list(APPEND COMPRESSED_DOCS ${CMAKE_BINARY_DIR}/install/${doc}.gz)
endforeach()

# Desktop icons drawn by the art generator.
set(ICON_DIR ${CMAKE_BINARY_DIR}/install/icons)
set(ICON_FILES ${ICON_DIR}/glimmora-48.png ${ICON_DIR}/glimmora-128.png
               ${ICON_DIR}/glimmora-256.png ${ICON_DIR}/glimmora.svg)
add_custom_command(
  OUTPUT ${ICON_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ICON_DIR}
  COMMAND glimmora-artgen --icons ${ICON_DIR}
  DEPENDS glimmora-artgen
  VERBATIM)
add_custom_target(glimmora-install-files ALL DEPENDS ${COMPRESSED_DOCS} ${ICON_FILES})

install(FILES ${CMAKE_BINARY_DIR}/install/glimmora.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
foreach(size 48 128 256)
  install(FILES ${ICON_DIR}/glimmora-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME glimmora.png)
endforeach()
install(FILES ${ICON_DIR}/glimmora.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/install/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/glimmora)

# The GNOME Shell extension in its two builds (tools/gnome-shell-extension.sh):
# build/gnome-shell/shell-43 for shells 43 and 44, shell-45 for 45 and later.
# The package carries the one for Debian's shell, with its schema compiled
# in its folder as `gnome-extensions pack` would have it.
find_program(GLIB_COMPILE_SCHEMAS glib-compile-schemas REQUIRED)
set(GNOME_EXTENSION_UUID glimmora@glimmora.invalid)
set(GNOME_EXTENSION_BUILDS ${CMAKE_BINARY_DIR}/gnome-shell)
file(GLOB_RECURSE GNOME_EXTENSION_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/packaging/gnome-shell/*)
set(GNOME_EXTENSION_STAMP ${GNOME_EXTENSION_BUILDS}/builds.stamp)
add_custom_command(
  OUTPUT ${GNOME_EXTENSION_STAMP}
  COMMAND bash ${CMAKE_SOURCE_DIR}/tools/gnome-shell-extension.sh ${GNOME_EXTENSION_BUILDS}
  COMMAND ${CMAKE_COMMAND} -E touch ${GNOME_EXTENSION_STAMP}
  DEPENDS ${GNOME_EXTENSION_SOURCES} ${CMAKE_SOURCE_DIR}/tools/gnome-shell-extension.sh
  VERBATIM)
add_custom_target(glimmora-gnome-extension ALL DEPENDS ${GNOME_EXTENSION_STAMP})
install(DIRECTORY ${GNOME_EXTENSION_BUILDS}/shell-43/${GNOME_EXTENSION_UUID}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/gnome-shell/extensions)

# `cpack -G DEB` in the build directory: glimmora_<version>_amd64.deb, its
# Depends worked out by dpkg-shlibdeps from the libraries the program links.
set(CPACK_PACKAGE_NAME glimmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Glimmora developers")
set(CPACK_PACKAGE_CONTACT "Glimmora developers <glimmora@glimmora.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen kaleidoscope and screen saver")
set(CPACK_PACKAGE_DESCRIPTION
    "Glimmora draws a kaleidoscope with OpenGL: small tinted discs drift through\n\
one wedge of the screen, and the wedge is repeated around the centre by\n\
rotation and mirror reflection, with a slowly turning figure and a glow.\n\
It runs full screen on its own, as a hack for the X screen saver, as a\n\
wallpaper and saver on Wayland's layer surfaces, and on GNOME Shell through\n\
its extension.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS
    "xscreensaver, mate-screensaver, xfce4-screensaver, swayidle, gnome-shell")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://glimmora.invalid/")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Glimmora;ALL;/")
include(CPack)
