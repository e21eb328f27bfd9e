# Read by cpack before it packs (CPACK_PROJECT_CONFIG_FILE): the date that the
# package's files are stamped with, from the changelog unless one is given.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_QUORVANE_SOURCE_DATE_EPOCH})
endif()
