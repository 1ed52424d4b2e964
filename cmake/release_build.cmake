# Configures and builds each platform's downloads in turn, then gathers them
# into DIST with one SHA256SUMS, each checked against the list its own build
# wrote. Run as a script by the release target (cmake/release.cmake):
#   cmake -DSOURCE=<sources> -DBUILDS=<folder> -DDIST=<folder> -P release_build.cmake
# Each line: the preset, then the targets that make its downloads.
set(platforms
  "native deb tarball source_archive"
  "i386 deb tarball"
  "aarch64 deb tarball"
  "armhf deb tarball"
  "windows download"
  "dos download"
  "web download")
# As many jobs as the CPUs this process may use (nproc counts those of its
# affinity, where CMake counts the machine's), or JOBS from the environment,
# as tests/run_all.sh takes them.
if(DEFINED ENV{JOBS})
  set(jobs $ENV{JOBS})
else()
  execute_process(COMMAND nproc OUTPUT_VARIABLE jobs OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
  endif()
endif()

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${SOURCE} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    string(JOIN " " command ${ARGN})
    message(FATAL_ERROR "failed: ${command}")
  endif()
endfunction()

file(REMOVE_RECURSE ${DIST})
file(MAKE_DIRECTORY ${DIST})
set(listed "")
foreach(line ${platforms})
  string(REPLACE " " ";" words "${line}")
  list(POP_FRONT words preset)
  set(folder ${BUILDS}/${preset})
  message(STATUS "== ${preset}: ${words}, in ${folder}")
  # A new list each time, so that it names only what this release made.
  file(REMOVE ${folder}/SHA256SUMS)
  run(${CMAKE_COMMAND} --preset ${preset} -B ${folder} -DABCEVAL_TESTS=OFF)
  run(${CMAKE_COMMAND} --build ${folder} -j ${jobs} --target ${words})
  file(STRINGS ${folder}/SHA256SUMS lines)
  foreach(entry ${lines})
    if(NOT entry MATCHES "^([0-9a-f]+)  (.+)$")
      message(FATAL_ERROR "${folder}/SHA256SUMS: not a checksum line: ${entry}")
    endif()
    set(hash ${CMAKE_MATCH_1})
    set(name ${CMAKE_MATCH_2})
    file(SHA256 ${folder}/${name} actual)
    if(NOT actual STREQUAL hash)
      message(FATAL_ERROR "${folder}/${name} is not what its SHA256SUMS lists")
    endif()
    file(COPY ${folder}/${name} DESTINATION ${DIST})
    list(APPEND listed "${name}\t${hash}")
  endforeach()
endforeach()
# Sorted by name, in the form sha256sum -c reads.
list(SORT listed)
list(TRANSFORM listed REPLACE "^(.*)\t([0-9a-f]+)$" "\\2  \\1")
list(JOIN listed "\n" text)
file(WRITE ${DIST}/SHA256SUMS "${text}\n")
list(LENGTH listed count)
message(STATUS "${DIST}: ${count} downloads, listed in SHA256SUMS")
