# Run by cpack once it has staged the Debian package's files and before it packs
# them (CPACK_PRE_BUILD_SCRIPTS): adds the files that only the package has, and
# strips what Debian's own tools strip from a program beyond `strip`.
set(debian ${CPACK_QUORVANE_DEBIAN_DIR})
set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})

# A non-native package's changelog, compressed with gzip -9n as Debian wants it.
execute_process(
  COMMAND gzip -9nc "${debian}/changelog"
  OUTPUT_FILE "${root}/share/doc/quorvane/changelog.Debian.gz"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip of debian/changelog failed: ${status}")
endif()
file(CHMOD "${root}/share/doc/quorvane/changelog.Debian.gz"
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

file(MAKE_DIRECTORY "${root}/share/lintian/overrides")
file(COPY_FILE "${debian}/quorvane.lintian-overrides" "${root}/share/lintian/overrides/quorvane")
file(CHMOD "${root}/share/lintian/overrides/quorvane"
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The compiler's identification, which no one reads from an installed program.
if(CPACK_STRIP_FILES)
  foreach(program bin/quorvane-check libexec/quorvane/quorvane)
    execute_process(
      COMMAND strip --remove-section=.comment --remove-section=.note "${root}/${program}"
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "strip of ${program} failed: ${status}")
    endif()
  endforeach()
endif()
