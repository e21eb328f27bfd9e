# Installing the quiz, the checker, their manual pages and the menu entry, and
# the Debian package made from the same rules (cpack -G DEB). The layout is
# Debian's for a game, under any prefix:
#
#   games/quorvane                          the launcher, the command to play
#   bin/quorvane-check                      the question-file checker, a tool for authors
#   libexec/quorvane/quorvane               the program itself, kept off the PATH
#   share/games/quorvane/quest1..3          the question files
#   share/doc/quorvane/README.md            the fact sheet
#   share/doc/quorvane/copyright            the licence (Debian's copyright format)
#   share/man/man6/quorvane.6.gz            the quiz's manual page
#   share/man/man1/quorvane-check.1.gz      the checker's
#   share/applications/quorvane.desktop     the menu entry (freedesktop)
#   share/icons/hicolor/scalable/apps/quorvane.svg   its icon
#
# The package adds share/doc/quorvane/changelog.Debian.gz and its lintian
# overrides (cmake/DebianPackageFiles.cmake); a plain install has no use for them.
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
install(FILES
  ${PROJECT_SOURCE_DIR}/data/README.md
  ${QUORVANE_PACKAGING_DIR}/debian/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${QUORVANE_PACKAGING_DIR}/quorvane.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Runs at install time: ${...} is expanded then, @...@ now.
string(CONFIGURE [==[
# The launcher may be started from any directory, so its paths are absolute,
# also for a relative --prefix (taken from the directory cmake runs in).
function(quorvane_full_install_path out dir)
  if(NOT IS_ABSOLUTE "${dir}")
    set(dir "${CMAKE_INSTALL_PREFIX}/${dir}")
  endif()
  get_filename_component(dir "${dir}" ABSOLUTE)
  set(${out} "${dir}" PARENT_SCOPE)
endfunction()

# A single-quoted word for sh, whatever the path holds.
function(quorvane_sh_quote out text)
  string(REPLACE "'" "'\\''" text "${text}")
  set(${out} "'${text}'" PARENT_SCOPE)
endfunction()

# A path as roff text: a backslash would start an escape.
function(quorvane_roff_quote out text)
  string(REPLACE "\\" "\\e" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A path as the program of a desktop entry's Exec key: in double quotes when it
# holds a character the key reserves, then with the escapes of a string value.
function(quorvane_desktop_exec_quote out text)
  if(text MATCHES "[\n\r\t]")
    message(FATAL_ERROR "A desktop entry cannot name a path with a line end or tab: ${text}")
  endif()
  if(text MATCHES "[] \"'\\\\<>~|&;$*?#()`[]")
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" text "${text}")
    set(text "\"${text}\"")
  endif()
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "%" "%%" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

quorvane_full_install_path(quorvane_data_dir "@QUORVANE_DATA_INSTALL_DIR@")
quorvane_full_install_path(quorvane_program_dir "@QUORVANE_PROGRAM_INSTALL_DIR@")
quorvane_full_install_path(quorvane_games_dir "@QUORVANE_INSTALL_GAMESDIR@")
quorvane_full_install_path(quorvane_doc_dir "@CMAKE_INSTALL_DOCDIR@")
quorvane_full_install_path(quorvane_man_dir "@CMAKE_INSTALL_MANDIR@")
quorvane_full_install_path(quorvane_applications_dir "@CMAKE_INSTALL_DATADIR@/applications")

# One folder per prefix, so that installs into different prefixes (the
# install test and the package build run side by side) never share a file.
string(MD5 quorvane_prefix_key "${CMAKE_INSTALL_PREFIX}")
set(quorvane_generated "@PROJECT_BINARY_DIR@/install-generated/${quorvane_prefix_key}")
file(MAKE_DIRECTORY "${quorvane_generated}")

quorvane_sh_quote(QUORVANE_SH_DATA_DIR "${quorvane_data_dir}")
quorvane_sh_quote(QUORVANE_SH_PROGRAM "${quorvane_program_dir}/quorvane")
file(READ "@PROJECT_SOURCE_DIR@/scripts/quorvane.in" quorvane_launcher)
string(CONFIGURE "${quorvane_launcher}" quorvane_launcher @ONLY)
file(WRITE "${quorvane_generated}/quorvane" "${quorvane_launcher}")
file(INSTALL "${quorvane_generated}/quorvane"
  DESTINATION "${quorvane_games_dir}"
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                   GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The manual pages and the menu entry are written for the Debian layout; another
# prefix gets its own paths, each quoted by `quote` for the file's format.
# Placeholders first, so that a prefix holding one of the Debian paths is not
# replaced again.
set(quorvane_debian_paths
  /usr/games/quorvane /usr/share/games/quorvane /usr/libexec/quorvane /usr/share/doc/quorvane)
set(quorvane_local_paths
  "${quorvane_games_dir}/quorvane" "${quorvane_data_dir}" "${quorvane_program_dir}" "${quorvane_doc_dir}")
function(quorvane_localize out text quote)
  foreach(i RANGE 3)
    list(GET quorvane_debian_paths ${i} debian_path)
    string(REPLACE "${debian_path}" "@@quorvane-path-${i}@@" text "${text}")
  endforeach()
  foreach(i RANGE 3)
    list(GET quorvane_local_paths ${i} local_path)
    cmake_language(CALL ${quote} local_path "${local_path}")
    string(REPLACE "@@quorvane-path-${i}@@" "${local_path}" text "${text}")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Compressed with gzip -9n as Debian ships manual pages.
foreach(page quorvane.6 quorvane-check.1)
  string(REGEX REPLACE ".*\\." "man" section "${page}")
  file(READ "@PROJECT_SOURCE_DIR@/doc/${page}" text)
  quorvane_localize(text "${text}" quorvane_roff_quote)
  file(WRITE "${quorvane_generated}/${page}" "${text}")
  execute_process(
    COMMAND gzip -9nc "${quorvane_generated}/${page}"
    OUTPUT_FILE "${quorvane_generated}/${page}.gz"
    RESULT_VARIABLE gzip_status)
  if(NOT gzip_status EQUAL 0)
    message(FATAL_ERROR "gzip of the manual page ${page} failed: ${gzip_status}")
  endif()
  file(INSTALL "${quorvane_generated}/${page}.gz" DESTINATION "${quorvane_man_dir}/${section}")
endforeach()

file(READ "@QUORVANE_PACKAGING_DIR@/quorvane.desktop" quorvane_entry)
quorvane_localize(quorvane_entry "${quorvane_entry}" quorvane_desktop_exec_quote)
file(WRITE "${quorvane_generated}/quorvane.desktop" "${quorvane_entry}")
file(INSTALL "${quorvane_generated}/quorvane.desktop" DESTINATION "${quorvane_applications_dir}")
]==] QUORVANE_INSTALL_CODE @ONLY)
install(CODE "${QUORVANE_INSTALL_CODE}")

include(cmake/DebianPackage.cmake)
