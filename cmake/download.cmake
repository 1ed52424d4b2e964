# The download target (cmake --build <build> --target download) of a
# platform whose download is a ZIP: the staging folder is made afresh and
# filled by the platform's own commands, then archived the one reproducible
# way (cmake/archive.cmake) and listed in SHA256SUMS beside the ZIP. A download
# needs groff, for the manual as plain text, and git, which archives it; the
# program needs neither, so without them the target is left out.
#   include(${PROJECT_SOURCE_DIR}/cmake/download.cmake)
#   abceval_zip_download(<zip> <staging folder> [PREFIX <folder>/] COMMAND ... [COMMAND ...])
# PREFIX puts every entry under one folder of that name, as a user who
# unpacks the ZIP expects.
find_program(GROFF groff)
find_program(GIT git)

function(abceval_zip_download zip stage)
  if(NOT GROFF OR NOT GIT)
    message(STATUS "No groff or no git: the download target is left out")
    return()
  endif()
  set(commands ${ARGN})
  set(prefix "")
  if(commands MATCHES "^PREFIX;")
    list(GET commands 1 prefix)
    list(REMOVE_AT commands 0 1)
  endif()
  add_custom_target(download
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage} ${zip}
    ${commands}
    COMMAND ${CMAKE_COMMAND} -DGIT=${GIT} -DDIR=${stage} -DOUT=${zip} -DEPOCH=${ABCEVAL_EPOCH} -DPREFIX=${prefix}
            -P ${PROJECT_SOURCE_DIR}/cmake/archive.cmake
    COMMAND ${CMAKE_COMMAND} -DFILES=${zip} -P ${PROJECT_SOURCE_DIR}/cmake/checksums.cmake
    COMMAND ${CMAKE_COMMAND} -E echo "download: ${zip}"
    DEPENDS abceval
    VERBATIM)
endfunction()
