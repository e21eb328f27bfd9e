# The options every target of the project is built with, given to each target
# by quorvane_build_options(target) rather than to the whole directory tree, so
# that what a target is built with is read where it is made.
#
#   QUORVANE_WERROR    warnings are errors (CI turns it on)
#   QUORVANE_SANITIZE  a sanitizer build (clang++): every target built with
#                      -fsanitize=<list>, every finding fatal; `make test-san`
#                      builds with address,undefined and `make test-tsan` with
#                      thread. Without it, Debian's hardening.

option(QUORVANE_WERROR "Treat compiler warnings as errors" OFF)
set(QUORVANE_SANITIZE "" CACHE STRING
  "Sanitizers to build everything with (clang++): address,undefined or thread")
if(QUORVANE_SANITIZE)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QUORVANE_SANITIZE needs clang++: -DCMAKE_CXX_COMPILER=clang++")
  endif()
  # The sanitizers' default options, linked into every program.
  add_library(sanitizer_defaults OBJECT ${CMAKE_CURRENT_LIST_DIR}/SanitizerDefaults.cpp)
endif()

function(quorvane_build_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
    # Source paths as written in the program (a failure report's address comes
    # from them) relative to the source root, so that they are the same in
    # every build.
    -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)
  if(QUORVANE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  get_target_property(type ${target} TYPE)
  if(QUORVANE_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=${QUORVANE_SANITIZE}
      -fno-sanitize-recover=all -fno-omit-frame-pointer)
    if(type STREQUAL "EXECUTABLE")
      target_link_options(${target} PRIVATE -fsanitize=${QUORVANE_SANITIZE})
      target_link_libraries(${target} PRIVATE sanitizer_defaults)
    endif()
  else()
    # Debian's hardening, as dpkg-buildflags gives a package: checked buffer
    # functions in an optimised build, the stack protector, and relocations
    # made read-only once bound at start.
    target_compile_options(${target} PRIVATE -fstack-protector-strong
      $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)
    if(type STREQUAL "EXECUTABLE")
      target_link_options(${target} PRIVATE LINKER:-z,relro LINKER:-z,now)
    endif()
  endif()
endfunction()

if(TARGET sanitizer_defaults)
  quorvane_build_options(sanitizer_defaults)
endif()
