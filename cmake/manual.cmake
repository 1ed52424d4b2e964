# Each platform's manual page from the one source (man/abceval.1.in, already
# configured): a line `.platforms NAMES` keeps what follows, up to the next
# such line, for the platforms it names (posix, windows, dos, page, or all);
# the lines from `.\" direct view: begin` to `.\" direct view: end`, which
# define .platforms for the source read as it is, go. Included at configure
# time:
#   include(cmake/manual.cmake)
#   abceval_manual(<configured source> <page to write> <platform>)
function(abceval_manual source page platform)
  file(READ "${source}" text)
  # A CMake list splits at semicolons: they stand aside while the text is
  # one, a line an item.
  string(ASCII 31 aside)
  string(REPLACE ";" "${aside}" text "${text}")
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(keep TRUE)
  set(kept "")
  set(direct FALSE)
  foreach(line IN LISTS lines)
    if(line STREQUAL ".\\\" direct view: begin")
      set(direct TRUE)
    elseif(direct)
      if(line STREQUAL ".\\\" direct view: end")
        set(direct FALSE)
      endif()
    elseif(line MATCHES "^\\.platforms (.*)$")
      string(REPLACE " " ";" names "${CMAKE_MATCH_1}")
      foreach(name IN LISTS names)
        if(NOT name MATCHES "^(posix|windows|dos|page|all)$")
          message(FATAL_ERROR "${source}: no platform is called '${name}'")
        endif()
      endforeach()
      if(platform IN_LIST names OR "all" IN_LIST names)
        set(keep TRUE)
      else()
        set(keep FALSE)
      endif()
    elseif(keep)
      string(APPEND kept "${line}\n")
    endif()
  endforeach()
  string(REPLACE "${aside}" ";" kept "${kept}")
  # Written only when it changes, so that what is made of it is not made again.
  file(WRITE "${page}.new" "${kept}")
  configure_file("${page}.new" "${page}" COPYONLY)
  file(REMOVE "${page}.new")
endfunction()
