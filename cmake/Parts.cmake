# The program's parts and the arrows between them, written here and nowhere
# else: each folder, then the parts its files may include, itself first. A part
# is named by its folder's last name, as its headers are included
# ("console/Screen.hpp", "quiz/TestRun.hpp"). quorvane_part links a part's
# library to the parts it names; the fence test (tests/fence_test.sh) reads the
# same list from the build tree and checks every include line against it. A
# file may stand for itself ahead of its folder: quorvane-check's main reaches
# app, whose entry plays a draft (--play) as the program itself; the check
# library never does.
set(QUORVANE_PARTS
  "platform/system    system"
  "platform/console   console system"
  "platform/sound     sound system"
  "platform/terminal  terminal console system"
  "quiz               quiz console sound system"
  "check/main.cpp     check app quiz console sound system"
  "check              check quiz console sound system"
  "app                app quiz terminal console sound system")

# The list as the fence test reads it: one folder and its parts a line.
list(JOIN QUORVANE_PARTS "\n" quorvane_parts_text)
file(WRITE ${PROJECT_BINARY_DIR}/parts.txt "${quorvane_parts_text}\n")

# The library of part `part`: its folder with "_" for "/" (platform_console, quiz).
function(quorvane_part_library out part)
  foreach(entry IN LISTS QUORVANE_PARTS)
    string(REGEX MATCH "^[^ ]+" folder "${entry}")
    get_filename_component(name ${folder} NAME)
    if(name STREQUAL part)
      string(REPLACE "/" "_" library ${folder})
      set(${out} ${library} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "no part named ${part} in QUORVANE_PARTS")
endfunction()

# Makes `target`, the library of the current folder, a part: linked to the
# parts the list lets it use and to no other, its own folder alone on the
# include path (through a folder of the build tree that holds one link named
# after it), and built with the project's options. So a file reaches only the
# parts its library links to: an include across a fence does not build.
function(quorvane_part target)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(name ${folder} NAME)
  quorvane_part_library(library ${name})
  if(NOT target STREQUAL library)
    message(FATAL_ERROR "the library of ${folder} is named ${library}, not ${target}")
  endif()
  set(parts "")
  foreach(entry IN LISTS QUORVANE_PARTS)
    string(REGEX MATCHALL "[^ ]+" words "${entry}")
    list(POP_FRONT words entryFolder)
    if(entryFolder STREQUAL folder)
      set(parts ${words})
    endif()
  endforeach()
  if(NOT parts)
    message(FATAL_ERROR "${folder} is not a folder of QUORVANE_PARTS")
  endif()
  list(REMOVE_ITEM parts ${name})
  foreach(part IN LISTS parts)
    quorvane_part_library(uses ${part})
    target_link_libraries(${target} PUBLIC ${uses})
  endforeach()

  set(include_dir ${CMAKE_CURRENT_BINARY_DIR}/include)
  file(MAKE_DIRECTORY ${include_dir})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${include_dir}/${name} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${include_dir})
  quorvane_build_options(${target})
endfunction()
