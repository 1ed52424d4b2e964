# Writes the files under DIR into the ZIP file OUT so that the same files
# give the same bytes, whoever makes it, where and when: every file under
# DIR in sorted order, each stamped with DATE (the release's moment, or
# SOURCE_DATE_EPOCH), read as UTC whatever the time zone, and with the same
# permissions whatever the umask. Run as a script:
#   cmake -DDIR=folder -DOUT=file.zip -DDATE="2026-12-22 12:00:00 UTC" -P zip.cmake
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${DIR}" "${DIR}/*")
list(SORT files)
if(NOT files)
  message(FATAL_ERROR "nothing to put in ${OUT}: ${DIR} is empty")
endif()
foreach(name ${files})
  if(name MATCHES "\\.(exe|com|EXE|COM)$")
    file(CHMOD "${DIR}/${name}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                            WORLD_READ WORLD_EXECUTE)
  else()
    file(CHMOD "${DIR}/${name}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
endforeach()
file(REMOVE "${OUT}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC LC_ALL=C
                        ${CMAKE_COMMAND} -E tar cf "${OUT}" --format=zip "--mtime=${DATE}" ${files}
                WORKING_DIRECTORY "${DIR}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not write ${OUT}")
endif()
