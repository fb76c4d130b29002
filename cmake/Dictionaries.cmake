# The German dictionary of the engine's spell checker, made at build time from Debian's Hunspell
# dictionary (hunspell-de-de) with Qt's converter (qt6-webengine-dev-tools). The engine looks for
# it in the folder qtwebengine_dictionaries beside the program, so it goes beside the program in
# the build, beside the tests, and beside the installed program.

find_program(ZARVO_CONVERT_DICT qwebengine_convert_dict
  HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_LIBEXECS}" /usr/lib/qt6/libexec
  NO_CACHE)
find_file(ZARVO_HUNSPELL_DE_DIC de_DE.dic PATHS /usr/share/hunspell NO_DEFAULT_PATH NO_CACHE)

if(NOT ZARVO_CONVERT_DICT OR NOT ZARVO_HUNSPELL_DE_DIC)
  message(WARNING "German spell checking is left out of this build: "
    "qwebengine_convert_dict (Debian package qt6-webengine-dev-tools) or "
    "/usr/share/hunspell/de_DE.dic (Debian package hunspell-de-de) was not found. "
    "scripts/setup.sh installs both.")
  return()
endif()

set(ZARVO_DICTIONARY ${PROJECT_BINARY_DIR}/dictionaries/de-DE.bdic)
add_custom_command(OUTPUT ${ZARVO_DICTIONARY}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/dictionaries
  COMMAND ${ZARVO_CONVERT_DICT} ${ZARVO_HUNSPELL_DE_DIC} ${ZARVO_DICTIONARY}
  DEPENDS ${ZARVO_HUNSPELL_DE_DIC}
  COMMENT "Converting the German Hunspell dictionary for the engine's spell checker"
  VERBATIM)

set(ZARVO_DICTIONARY_COPIES ${PROJECT_BINARY_DIR}/bin/qtwebengine_dictionaries/de-DE.bdic)
if(ZARVO_BUILD_TESTS)
  list(APPEND ZARVO_DICTIONARY_COPIES ${PROJECT_BINARY_DIR}/tests/qtwebengine_dictionaries/de-DE.bdic)
endif()
foreach(copy ${ZARVO_DICTIONARY_COPIES})
  add_custom_command(OUTPUT ${copy}
    COMMAND ${CMAKE_COMMAND} -E copy ${ZARVO_DICTIONARY} ${copy}
    DEPENDS ${ZARVO_DICTIONARY}
    VERBATIM)
endforeach()
add_custom_target(zarvo_dictionaries ALL DEPENDS ${ZARVO_DICTIONARY_COPIES})

install(FILES ${ZARVO_DICTIONARY} DESTINATION ${ZARVO_PROGRAM_DIR}/qtwebengine_dictionaries)
