# Writes the files under DIR into OUT, a .zip or a .tar.gz, so that the same
# files give the same bytes, whoever makes it, where and when: git archives
# them (cmake/source_archive.cmake), so the entries come in git's order,
# under PREFIX if one is given, owned by root, with git's two modes (set here
# from the kind of file, whatever the umask), and stamped with EPOCH (the
# release's moment, or SOURCE_DATE_EPOCH) in UTC. A program is a file named
# in EXECUTABLES or ending in .exe or .com. Run as a script:
#   cmake -DGIT=git -DDIR=folder -DOUT=file.zip -DEPOCH=seconds [-DPREFIX=name/]
#         [-DEXECUTABLES=name;...] -P archive.cmake
cmake_policy(SET CMP0057 NEW)  # if(IN_LIST)
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${DIR}" "${DIR}/*")
if(NOT files)
  message(FATAL_ERROR "nothing to put in ${OUT}: ${DIR} is empty")
endif()
foreach(name ${files})
  if(name MATCHES "\\.(exe|com|EXE|COM)$" OR name IN_LIST EXECUTABLES)
    file(CHMOD "${DIR}/${name}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                            WORLD_READ WORLD_EXECUTE)
  else()
    file(CHMOD "${DIR}/${name}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
endforeach()
file(REMOVE "${OUT}")
get_filename_component(out_folder "${OUT}" DIRECTORY)
execute_process(COMMAND ${CMAKE_COMMAND} -DGIT=${GIT} -DSOURCE=${DIR} -DBUILD=${out_folder} -DOUT=${OUT}
                        -DPREFIX=${PREFIX} "-DDATE=@${EPOCH} +0000" -DEVERY_FILE=ON
                        -P ${CMAKE_CURRENT_LIST_DIR}/source_archive.cmake
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not write ${OUT}")
endif()
