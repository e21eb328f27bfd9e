# The install folders of the quiz, under the prefix unless absolute: Debian's
# layout for a game. Included by cmake/Install.cmake and by the install tests,
# which the top CMakeLists.txt reaches first (each in its own directory scope).
include(GNUInstallDirs)

set(QUORVANE_INSTALL_GAMESDIR games CACHE PATH
  "Folder of the quorvane command, under the prefix unless absolute")
set(QUORVANE_INSTALL_GAMEDATADIR ${CMAKE_INSTALL_DATADIR}/games CACHE PATH
  "Folder of the games' data (the question files go in its quorvane/), under the prefix unless absolute")
set(QUORVANE_DATA_INSTALL_DIR ${QUORVANE_INSTALL_GAMEDATADIR}/quorvane)
set(QUORVANE_PROGRAM_INSTALL_DIR ${CMAKE_INSTALL_LIBEXECDIR}/quorvane)
