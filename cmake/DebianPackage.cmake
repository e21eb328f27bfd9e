# The Debian package: cpack --config <build>/CPackConfig.cmake -G DEB
#
# It is made from the same debian/ as the source package that debhelper builds
# (debian/rules), so that the two cannot drift: its version and date from the
# top entry of debian/changelog, its fields from debian/control, and it ships
# debian/copyright, the changelog and the binary package's lintian overrides.
# quorvane (1.0.0-1) is the project's version 1.0.0 and the first packaging of
# it. The version is not native, since the program is not made for Debian
# alone: the number after the dash counts changes of the packaging only.
set(quorvane_debian_dir ${PROJECT_SOURCE_DIR}/debian)
# Read when configuring, so an edit of either configures the tree again at the
# next build, as an edit of a CMakeLists.txt does: a new changelog entry is not
# packaged under the old version.
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${quorvane_debian_dir}/changelog ${quorvane_debian_dir}/control)
file(STRINGS ${quorvane_debian_dir}/changelog quorvane_changelog)
list(GET quorvane_changelog 0 quorvane_changelog_top)
if(NOT quorvane_changelog_top MATCHES "^quorvane \\(([^)-]+)-([^)-]+)\\) ")
  message(FATAL_ERROR "debian/changelog does not begin with an entry"
    " 'quorvane (VERSION-REVISION) ...': ${quorvane_changelog_top}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "debian/changelog's top entry is for version"
    " ${CMAKE_MATCH_1}, the project's is ${PROJECT_VERSION}: add an entry")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_2})
foreach(line IN LISTS quorvane_changelog)
  if(line MATCHES "^ -- .+ <[^>]+>  (.+)$")
    set(quorvane_changelog_date "${CMAKE_MATCH_1}")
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
  message(FATAL_ERROR "debian/changelog's top entry has no date that date(1) reads:"
    " '${quorvane_changelog_date}'")
endif()
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/DebianPackageDate.cmake)

# debian/control's fields as quorvane_control_<Field>. A continuation line
# (a blank, then its text) is the Description's next line; in any other field
# it goes on the same line, and a relation list may end in a comma.
file(READ ${quorvane_debian_dir}/control quorvane_control)
string(REPLACE ";" "\\;" quorvane_control "${quorvane_control}")
string(REPLACE "\n" ";" quorvane_control "${quorvane_control}")
set(field "")
foreach(line IN LISTS quorvane_control)
  if(line MATCHES "^([A-Za-z0-9-]+): *(.*)$")
    set(field quorvane_control_${CMAKE_MATCH_1})
    set(${field} "${CMAKE_MATCH_2}")
  elseif(field STREQUAL "quorvane_control_Description" AND line MATCHES "^ (.*)$")
    string(APPEND ${field} "\n${CMAKE_MATCH_1}")
  elseif(field AND line MATCHES "^ +(.*)$")
    string(APPEND ${field} " ${CMAKE_MATCH_1}")
    string(REGEX REPLACE "^ *(.*[^ ,])[ ,]*$" "\\1" ${field} "${${field}}")
  else()
    set(field "")
  endif()
endforeach()
string(FIND "${quorvane_control_Description}" "\n" summary_end)
string(SUBSTRING "${quorvane_control_Description}" 0 ${summary_end} CPACK_PACKAGE_DESCRIPTION_SUMMARY)
math(EXPR body_start "${summary_end} + 1")
string(SUBSTRING "${quorvane_control_Description}" ${body_start} -1 CPACK_PACKAGE_DESCRIPTION)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VENDOR "The Quorvane developers")
set(CPACK_PACKAGE_CONTACT "${quorvane_control_Maintainer}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "${quorvane_control_Section}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "${quorvane_control_Priority}")
# The files only the package has: the Debian changelog and lintian's overrides.
set(CPACK_QUORVANE_DEBIAN_DIR ${quorvane_debian_dir})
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
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${quorvane_control_Recommends}")

include(CPack)
