# The Debian package: cpack --config <build>/CPackConfig.cmake -G DEB
#
# Its version and maintainer come from the top entry of
# packaging/debian/changelog, which the package ships: quorvane (1.0.0-1) is the
# project's version 1.0.0 and the first packaging of it. The version is not
# native, since the program is not made for Debian alone: the number after the
# dash counts changes of the packaging only.
file(STRINGS ${QUORVANE_PACKAGING_DIR}/debian/changelog quorvane_changelog)
list(GET quorvane_changelog 0 quorvane_changelog_top)
if(NOT quorvane_changelog_top MATCHES "^quorvane \\(([^)-]+)-([^)-]+)\\) ")
  message(FATAL_ERROR "packaging/debian/changelog does not begin with an entry"
    " 'quorvane (VERSION-REVISION) ...': ${quorvane_changelog_top}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/debian/changelog's top entry is for version"
    " ${CMAKE_MATCH_1}, the project's is ${PROJECT_VERSION}: add an entry")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_2})
foreach(line IN LISTS quorvane_changelog)
  if(line MATCHES "^ -- (.+ <[^>]+>)  (.+)$")
    set(quorvane_changelog_maintainer "${CMAKE_MATCH_1}")
    set(quorvane_changelog_date "${CMAKE_MATCH_2}")
    break()
  endif()
endforeach()

# A package built twice from the same tree is the same file: its files are
# stamped with SOURCE_DATE_EPOCH, taken from the top entry's date when unset
# (as dpkg-buildpackage does), not with the time of the build.
execute_process(
  COMMAND date -u -d "${quorvane_changelog_date}" +%s
  OUTPUT_VARIABLE CPACK_QUORVANE_SOURCE_DATE_EPOCH
  OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT CPACK_QUORVANE_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "packaging/debian/changelog's top entry has no date that date(1) reads:"
    " '${quorvane_changelog_date}'")
endif()
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/DebianPackageDate.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VENDOR "The Quorvane developers")
set(CPACK_PACKAGE_CONTACT "${quorvane_changelog_maintainer}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "self-study quiz about Quorvane at a text terminal")
set(CPACK_PACKAGE_DESCRIPTION
  "A full-screen quiz for one learner at a colour text terminal of at least
80 columns and 24 rows, with three tests about the life and legacy of
Quorvane, a fictional navigator and clockmaker. Every question is asked
in a random order, missed questions come back until each has been answered
right once, and a test ends with the share answered right at the first try.
.
The package also holds quorvane-check, with which authors check question
files and see a question as the learner will.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The files only the package has: the Debian changelog and lintian's overrides.
set(CPACK_QUORVANE_PACKAGING_DIR ${QUORVANE_PACKAGING_DIR})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianPackageFiles.cmake)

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
