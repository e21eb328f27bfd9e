# Run by `cmake --install` (cmake/Install.cmake's install(SCRIPT), also for
# cpack's and debhelper's staging installs): writes the files that an install
# makes from its sources and installs them. The launcher, the manual pages and
# the menu entry name the folders of this install; the pages and the fact sheet
# are compressed. cmake/Install.cmake sets, just before:
#
#   QUORVANE_SOURCE_DIR, QUORVANE_PACKAGING_DIR   the trees the files come from
#   QUORVANE_GENERATED_DIR                        where they are written first
#   QUORVANE_GAMES_DIR, QUORVANE_PROGRAM_DIR, QUORVANE_DATA_DIR,
#   QUORVANE_DOC_DIR, QUORVANE_MAN_DIR,
#   QUORVANE_APPLICATIONS_DIR                     the folders, under the prefix unless absolute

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

# Compressed with gzip -9n, as Debian ships manual pages and documentation.
function(quorvane_install_gzipped file destination)
  get_filename_component(name "${file}" NAME)
  execute_process(
    COMMAND gzip -9nc "${file}"
    OUTPUT_FILE "${quorvane_generated}/${name}.gz"
    RESULT_VARIABLE gzip_status)
  if(NOT gzip_status EQUAL 0)
    message(FATAL_ERROR "gzip of ${file} failed: ${gzip_status}")
  endif()
  file(INSTALL "${quorvane_generated}/${name}.gz" DESTINATION "${destination}")
endfunction()

quorvane_full_install_path(quorvane_games_dir "${QUORVANE_GAMES_DIR}")
quorvane_full_install_path(quorvane_program_dir "${QUORVANE_PROGRAM_DIR}")
quorvane_full_install_path(quorvane_data_dir "${QUORVANE_DATA_DIR}")
quorvane_full_install_path(quorvane_doc_dir "${QUORVANE_DOC_DIR}")
quorvane_full_install_path(quorvane_man_dir "${QUORVANE_MAN_DIR}")
quorvane_full_install_path(quorvane_applications_dir "${QUORVANE_APPLICATIONS_DIR}")

# One folder per prefix, so that installs into different prefixes (the
# install test and the package build run side by side) never share a file.
string(MD5 quorvane_prefix_key "${CMAKE_INSTALL_PREFIX}")
set(quorvane_generated "${QUORVANE_GENERATED_DIR}/${quorvane_prefix_key}")
file(MAKE_DIRECTORY "${quorvane_generated}")

# The launcher: scripts/quorvane.in with its two paths.
quorvane_sh_quote(QUORVANE_SH_DATA_DIR "${quorvane_data_dir}")
quorvane_sh_quote(QUORVANE_SH_PROGRAM "${quorvane_program_dir}/quorvane")
configure_file("${QUORVANE_SOURCE_DIR}/scripts/quorvane.in" "${quorvane_generated}/quorvane" @ONLY)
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

foreach(page quorvane.6 quorvane-check.1 quorvane.5)
  string(REGEX REPLACE ".*\\." "man" section "${page}")
  file(READ "${QUORVANE_SOURCE_DIR}/doc/${page}" text)
  quorvane_localize(text "${text}" quorvane_roff_quote)
  file(WRITE "${quorvane_generated}/${page}" "${text}")
  quorvane_install_gzipped("${quorvane_generated}/${page}" "${quorvane_man_dir}/${section}")
endforeach()

quorvane_install_gzipped("${QUORVANE_SOURCE_DIR}/data/README.md" "${quorvane_doc_dir}")

file(READ "${QUORVANE_PACKAGING_DIR}/quorvane.desktop" quorvane_entry)
quorvane_localize(quorvane_entry "${quorvane_entry}" quorvane_desktop_exec_quote)
file(WRITE "${quorvane_generated}/quorvane.desktop" "${quorvane_entry}")
file(INSTALL "${quorvane_generated}/quorvane.desktop" DESTINATION "${quorvane_applications_dir}")
