# Installing the program, its question files and its manual page, and the
# Debian package made from the same rules (cpack -G DEB).
#
# Under the prefix (GNUInstallDirs):
#   bin/quorvane                   the launcher, on the PATH
#   bin/quorvane-check             the question-file checker for authors
#   libexec/quorvane/quorvane      the program itself, kept off the PATH
#   share/quorvane/quest1..3       the question files
#   share/doc/quorvane/README.md   the fact sheet
#   share/man/man6/quorvane.6.gz   the manual page
#
# The program reads its question files from its current directory and takes
# no command line, so the launcher changes into the question-file folder and
# execs the program. That folder is known only when installing (the prefix of
# `cmake --install --prefix`, or cpack's /usr), so the launcher and the
# manual page, which names it, are written then rather than at configure time.

include(GNUInstallDirs)

set(QUORVANE_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/quorvane)
set(QUORVANE_PROGRAM_INSTALL_DIR ${CMAKE_INSTALL_LIBEXECDIR}/quorvane)

install(TARGETS quorvane RUNTIME DESTINATION ${QUORVANE_PROGRAM_INSTALL_DIR})
install(TARGETS quorvane-check RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES
  ${PROJECT_SOURCE_DIR}/data/quest1
  ${PROJECT_SOURCE_DIR}/data/quest2
  ${PROJECT_SOURCE_DIR}/data/quest3
  DESTINATION ${QUORVANE_DATA_INSTALL_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/README.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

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

quorvane_full_install_path(quorvane_data_dir "@QUORVANE_DATA_INSTALL_DIR@")
quorvane_full_install_path(quorvane_program_dir "@QUORVANE_PROGRAM_INSTALL_DIR@")
quorvane_full_install_path(quorvane_bin_dir "@CMAKE_INSTALL_BINDIR@")
quorvane_full_install_path(quorvane_man_dir "@CMAKE_INSTALL_MANDIR@/man6")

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
  DESTINATION "${quorvane_bin_dir}"
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                   GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The page is written for the Debian layout; another prefix gets its own
# paths. Compressed with gzip -9n as Debian ships manual pages.
file(READ "@PROJECT_SOURCE_DIR@/doc/quorvane.6" quorvane_page)
string(REPLACE "/usr/share/quorvane" "${quorvane_data_dir}"
  quorvane_page "${quorvane_page}")
string(REPLACE "/usr/libexec/quorvane" "${quorvane_program_dir}"
  quorvane_page "${quorvane_page}")
file(WRITE "${quorvane_generated}/quorvane.6" "${quorvane_page}")
execute_process(
  COMMAND gzip -9nc "${quorvane_generated}/quorvane.6"
  OUTPUT_FILE "${quorvane_generated}/quorvane.6.gz"
  RESULT_VARIABLE quorvane_gzip_status)
if(NOT quorvane_gzip_status EQUAL 0)
  message(FATAL_ERROR "gzip of the manual page failed: ${quorvane_gzip_status}")
endif()
file(INSTALL "${quorvane_generated}/quorvane.6.gz"
  DESTINATION "${quorvane_man_dir}")
]==] QUORVANE_INSTALL_CODE @ONLY)
install(CODE "${QUORVANE_INSTALL_CODE}")

# The Debian package: cpack --config <build>/CPackConfig.cmake -G DEB
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VENDOR "Quorvane developers")
set(CPACK_PACKAGE_CONTACT "Quorvane developers <quorvane@localhost>"
  CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "self-study quiz about Quorvane at a text terminal")
set(CPACK_PACKAGE_DESCRIPTION
  "A full-screen quiz for one learner at an 80x25 colour text terminal, with
three tests about the life and legacy of Quorvane. Every question is asked
in a random order, missed questions come back until each has been answered
right once, and a test ends with the share answered right at the first try.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

# Depends: computed by dpkg-shlibdeps (package dpkg-dev) from the libraries
# the program links. Without it, the libraries it links, at the versions of
# Debian 12 (the terminfo library, the C++ runtime, the C
# library).
find_program(QUORVANE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(QUORVANE_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6 (>= 2.36), libgcc-s1 (>= 3.0), libstdc++6 (>= 12), libtinfo6 (>= 6.4)")
endif()
# ALSA is not linked but loaded when the first tune plays; without it the
# tunes keep their timing in silence.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libasound2")

include(CPack)
