# The Debian dependency of a program that needs the C library alone, worked
# out from the program itself, for a build whose target is not the build
# machine's architecture: dpkg-shlibdeps looks up the libraries of the
# target's packages in the build machine's package database, which holds
# none for another architecture. glibc's symbols file gives every symbol the
# release that brought in its version, so the newest GLIBC_ version the
# program asks for is the oldest libc6 that runs it: what dpkg-shlibdeps
# writes for it (a test compares the two on the build machine's own program).
# Any other library needed (but glibc's dynamic loader) fails here, rather
# than be left out.
#   include(debian_depends.cmake) with PROGRAM and READELF set: sets DEBIAN_DEPENDS
#   cmake -DPROGRAM=file -DREADELF=readelf -P debian_depends.cmake: prints it
execute_process(COMMAND ${READELF} --dynamic --version-info --wide "${PROGRAM}"
                OUTPUT_VARIABLE elf RESULT_VARIABLE status ERROR_VARIABLE error)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${READELF} cannot read ${PROGRAM}: ${error}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" needed "${elf}")
list(TRANSFORM needed REPLACE ".*\\[(.*)\\]" "\\1")
# The dynamic loader, which holds the stack protector's guard on ARM, is the
# C library's too (libc6), and its symbols' versions are glibc's.
list(FILTER needed EXCLUDE REGEX "^ld-linux[-a-z0-9_]*\\.so\\.[0-9]+$")
if(NOT needed STREQUAL "libc.so.6")
  message(FATAL_ERROR "${PROGRAM} needs ${needed}: only the C library, libc.so.6, is worked out here")
endif()
string(REGEX MATCHALL "Name: GLIBC_[0-9.]+" versions "${elf}")
set(newest "")
foreach(version ${versions})
  string(REGEX REPLACE "Name: GLIBC_" "" version "${version}")
  if(newest STREQUAL "" OR version VERSION_GREATER newest)
    set(newest "${version}")
  endif()
endforeach()
if(newest STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} names no GLIBC_ version")
endif()
set(DEBIAN_DEPENDS "libc6 (>= ${newest})")
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${DEBIAN_DEPENDS}")
endif()
