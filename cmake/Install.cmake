# Installing ZARVOBrowser mini on a Linux desktop, and the Debian package.
#
# The program finds its help file, registry store and start page in its own directory, and keeps
# its bookmark file there. So the program and those files stay together in one folder under lib;
# bin holds a relative link to the program (the program resolves the link to find its folder).
#
#   <prefix>/lib/<multiarch>/zarvobrowser/   zarvobrowser, zarvohilfe.chm, registry.reg, startseite.html
#   <prefix>/bin/zarvobrowser                -> ../lib/<multiarch>/zarvobrowser/zarvobrowser
#   <prefix>/bin/zarvobrowser-start          the launcher's command: starts the program in the
#                                            user's folder ~/.local/share/zarvobrowser, which it
#                                            gives a StartSite.brw naming startseite.html
#   <prefix>/share/applications/             de.zarvo.zarvobrowser.desktop
#   <prefix>/share/metainfo/                 de.zarvo.zarvobrowser.metainfo.xml
#   <prefix>/share/icons/hicolor/*/apps/     de.zarvo.zarvobrowser.{svg,png}

include(GNUInstallDirs)

set(ZARVO_APP_ID de.zarvo.zarvobrowser)
set(ZARVO_PROGRAM_DIR ${CMAKE_INSTALL_LIBDIR}/zarvobrowser)
set(ZARVO_LINUX_DIR ${PROJECT_SOURCE_DIR}/resources/linux)

install(TARGETS zarvobrowser RUNTIME DESTINATION ${ZARVO_PROGRAM_DIR})
install(FILES
    ${PROJECT_BINARY_DIR}/bin/registry.reg
    ${PROJECT_BINARY_DIR}/bin/startseite.html
  DESTINATION ${ZARVO_PROGRAM_DIR})
if(ZARVO_BUILD_HELP)
  install(FILES ${PROJECT_BINARY_DIR}/bin/zarvohilfe.chm DESTINATION ${ZARVO_PROGRAM_DIR})
endif()

# The link in bin, made relative so that it holds under any prefix and inside DESTDIR. file(INSTALL)
# keeps a link a link.
file(RELATIVE_PATH ZARVO_LINK_TARGET
  ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR}/zarvobrowser/zarvobrowser)
set(ZARVO_LINK ${PROJECT_BINARY_DIR}/install-link/zarvobrowser)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/install-link)
file(REMOVE ${ZARVO_LINK})
file(CREATE_LINK ${ZARVO_LINK_TARGET} ${ZARVO_LINK} SYMBOLIC)
install(FILES ${ZARVO_LINK} DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${PROJECT_BINARY_DIR}/bin/zarvobrowser-start DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${ZARVO_LINUX_DIR}/${ZARVO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The metainfo file takes its release (version and date) from the project.
configure_file(${ZARVO_LINUX_DIR}/${ZARVO_APP_ID}.metainfo.xml.in ${PROJECT_BINARY_DIR}/${ZARVO_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${ZARVO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Icons: the drawing itself, and pixel sizes rendered from it at build time, each drawn for its
# size so that none is scaled up on screen.
set(ZARVO_ICON_SVG ${PROJECT_SOURCE_DIR}/resources/images/zarvo.svg)
install(FILES ${ZARVO_ICON_SVG}
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${ZARVO_APP_ID}.svg)
find_program(RSVG_CONVERT_EXECUTABLE rsvg-convert)
if(NOT RSVG_CONVERT_EXECUTABLE)
  message(FATAL_ERROR "rsvg-convert not found: install librsvg2-bin (scripts/setup.sh does)")
endif()
set(ZARVO_ICON_PNGS)
foreach(size 16 22 24 32 48 64 128 256)
  set(png ${PROJECT_BINARY_DIR}/icons/${size}x${size}/${ZARVO_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT_EXECUTABLE} --width=${size} --height=${size} --format=png
            --output=${png} ${ZARVO_ICON_SVG}
    DEPENDS ${ZARVO_ICON_SVG}
    COMMENT "Rendering the ${size}x${size} icon"
    VERBATIM)
  list(APPEND ZARVO_ICON_PNGS ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(zarvo_icons ALL DEPENDS ${ZARVO_ICON_PNGS})

# The Debian package (scripts/package.sh builds it). Libraries are found by dpkg-shlibdeps; the
# SVG image plugin is loaded at run time, so it is named.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zarvobrowser)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ZARVOBrowser mini")
set(CPACK_PACKAGE_CONTACT "ZARVOBrowser mini developers <zarvobrowser@example.org>" CACHE STRING
  "Maintainer field of the Debian package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compact web browser with a German user interface")
set(CPACK_PACKAGE_DESCRIPTION
  "ZARVOBrowser mini is a compact desktop web browser on Qt WebEngine, with a German user\n\
interface: a fixed-size main window that opens the start address, bookmarks, a simpler\n\
second browser window, a help file and an about dialog.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, fonts-comic-neue, qt6-translations-l10n, hardinfo")
set(CPACK_STRIP_FILES ON)
include(CPack)
