# Installing the quiz, the checker, their manual pages and the menu entry, and
# the Debian package made from the same rules (cpack -G DEB). The layout is
# Debian's for a game, under any prefix:
#
#   games/quorvane                          the launcher, the command to play
#   bin/quorvane-check                      the question-file checker, a tool for authors
#   libexec/quorvane/quorvane               the program itself, kept off the PATH
#   share/games/quorvane/quest1..3          the question files
#   share/doc/quorvane/README.md.gz         the fact sheet
#   share/doc/quorvane/copyright            the licence (Debian's copyright format)
#   share/man/man6/quorvane.6.gz            the quiz's manual page
#   share/man/man1/quorvane-check.1.gz      the checker's
#   share/man/man5/quorvane.5.gz            the question file format
#   share/applications/quorvane.desktop     the menu entry (freedesktop)
#   share/icons/hicolor/scalable/apps/quorvane.svg   its icon
#
# The packages add share/doc/quorvane/changelog.Debian.gz and the lintian
# overrides (cpack's in cmake/DebianPackageFiles.cmake, debhelper's from
# debian/); a plain install has no use for them.
#
# The program reads its question files from its current directory and takes
# no command line, so the launcher changes into the question-file folder and
# execs the program. That folder is known only when installing (the prefix of
# `cmake --install --prefix`, or cpack's /usr), so the launcher, the manual
# pages and the menu entry, which name it, are written then rather than at
# configure time.

include(${CMAKE_CURRENT_LIST_DIR}/InstallDirs.cmake)
set(QUORVANE_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS quorvane RUNTIME DESTINATION ${QUORVANE_PROGRAM_INSTALL_DIR})
install(TARGETS quorvane-check RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES
  ${PROJECT_SOURCE_DIR}/data/quest1
  ${PROJECT_SOURCE_DIR}/data/quest2
  ${PROJECT_SOURCE_DIR}/data/quest3
  DESTINATION ${QUORVANE_DATA_INSTALL_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${QUORVANE_PACKAGING_DIR}/quorvane.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The launcher, the manual pages and the menu entry name the install's folders,
# so cmake/InstallWrittenFiles.cmake writes them when installing, and the
# compressed fact sheet beside them. It is given the folders (under the prefix
# unless absolute) and the trees it reads from.
install(CODE "
  set(QUORVANE_SOURCE_DIR [==[${PROJECT_SOURCE_DIR}]==])
  set(QUORVANE_PACKAGING_DIR [==[${QUORVANE_PACKAGING_DIR}]==])
  set(QUORVANE_GENERATED_DIR [==[${PROJECT_BINARY_DIR}/install-generated]==])
  set(QUORVANE_GAMES_DIR [==[${QUORVANE_INSTALL_GAMESDIR}]==])
  set(QUORVANE_PROGRAM_DIR [==[${QUORVANE_PROGRAM_INSTALL_DIR}]==])
  set(QUORVANE_DATA_DIR [==[${QUORVANE_DATA_INSTALL_DIR}]==])
  set(QUORVANE_DOC_DIR [==[${CMAKE_INSTALL_DOCDIR}]==])
  set(QUORVANE_MAN_DIR [==[${CMAKE_INSTALL_MANDIR}]==])
  set(QUORVANE_APPLICATIONS_DIR [==[${CMAKE_INSTALL_DATADIR}/applications]==])
")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/InstallWrittenFiles.cmake)

include(cmake/DebianPackage.cmake)
