# Writes the SHA-256 of each of FILES into SHA256SUMS in the folder that
# holds them, in the form `sha256sum -c` reads, keeping the lines of other
# downloads already there, so that one folder's list names all it holds.
# Run as a script:  cmake -DFILES="a;b" [-DINTO=folder] -P checksums.cmake
# INTO names the folder the files are going to, when they are not there yet.
foreach(path ${FILES})
  get_filename_component(folder "${path}" DIRECTORY)
  if(INTO)
    set(folder "${INTO}")
  endif()
  get_filename_component(name "${path}" NAME)
  set(sums "${folder}/SHA256SUMS")
  set(kept "")
  if(EXISTS "${sums}")
    file(STRINGS "${sums}" lines)
    foreach(line ${lines})
      if(NOT line MATCHES "^[0-9a-f]+  (.*)$" OR NOT CMAKE_MATCH_1 STREQUAL name)
        list(APPEND kept "${line}")
      endif()
    endforeach()
  endif()
  file(SHA256 "${path}" hash)
  list(APPEND kept "${hash}  ${name}")
  # Sorted by name, so the list is the same however the downloads were made.
  list(TRANSFORM kept REPLACE "^([0-9a-f]+)  (.*)$" "\\2\t\\1")
  list(SORT kept)
  list(TRANSFORM kept REPLACE "^(.*)\t([0-9a-f]+)$" "\\2  \\1")
  list(JOIN kept "\n" text)
  file(WRITE "${sums}" "${text}\n")
  message(STATUS "${sums}: ${name}")
endforeach()
