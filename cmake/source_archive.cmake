# Writes the sources of the release as an archive whose format follows
# OUT's name (.tar.gz or .zip), every file under PREFIX/. Run as a script:
#   cmake -DGIT=git -DSOURCE=dir -DBUILD=dir -DOUT=file -DPREFIX=abceval-1.0.0/ -DDATE=date
#         -P source_archive.cmake
# In a git checkout it holds what HEAD holds, and the file RELEASE, which
# names the commit it came from and the release's time; where the work tree
# has changes to tracked files that are not committed, it holds the tracked
# files as the work tree has them (the builds beside it are made of those),
# and RELEASE says that they are not the commit's tree. Anywhere else (an
# unpacked source archive, or a copy of one) it holds the tree's files less
# what .gitignore leaves out and less the build folder BUILD: the same
# files, RELEASE among them. Either way git archives a commit of its own,
# made from those files at DATE (the release's time) by a fixed author, so
# that an archive rebuilt from an unpacked one is the same bytes: no build's
# time and no commit that only the checkout has goes into it. With
# -DEVERY_FILE=ON it holds every file under SOURCE, as a download's staging
# folder is archived.
execute_process(COMMAND ${GIT} -C "${SOURCE}" rev-parse --show-toplevel
                OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE status)
if(status EQUAL 0)
  file(REAL_PATH "${top}" top)
endif()
file(REAL_PATH "${SOURCE}" source)
set(checkout OFF)
if(status EQUAL 0 AND top STREQUAL source AND NOT EVERY_FILE)
  set(checkout ON)
endif()

# An index of its own in a scratch folder, so nothing is written into the
# tree, and a commit made from it at the release's date.
string(RANDOM LENGTH 12 tag)
set(scratch "${BUILD}/source-index-${tag}")
file(REMOVE_RECURSE "${scratch}")
# None of the user's settings may change what goes in: no ignore list of
# theirs, no line ends converted.
set(git ${GIT} -c core.excludesFile=/dev/null -c core.autocrlf=false -c core.fileMode=true
    --git-dir=${scratch} --work-tree=${source})
set(ENV{GIT_AUTHOR_NAME} abceval)
set(ENV{GIT_AUTHOR_EMAIL} abceval@abceval.invalid)
set(ENV{GIT_AUTHOR_DATE} "${DATE}")
set(ENV{GIT_COMMITTER_NAME} abceval)
set(ENV{GIT_COMMITTER_EMAIL} abceval@abceval.invalid)
set(ENV{GIT_COMMITTER_DATE} "${DATE}")
execute_process(COMMAND ${git} init -q RESULT_VARIABLE status ERROR_VARIABLE error)
if(status EQUAL 0 AND checkout)
  # HEAD's tree, read into the scratch index, and RELEASE beside it.
  execute_process(COMMAND ${GIT} -C "${source}" rev-parse HEAD OUTPUT_VARIABLE commit
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${GIT} -C "${source}" rev-parse "HEAD^{tree}" OUTPUT_VARIABLE head_tree
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX REPLACE "^@([0-9]+).*" "\\1" seconds "${DATE}")
  execute_process(COMMAND ${GIT} -C "${source}" cat-file -e "${head_tree}:RELEASE" RESULT_VARIABLE has_release
                  ERROR_QUIET)
  if(has_release EQUAL 0)
    file(REMOVE_RECURSE "${scratch}")
    message(FATAL_ERROR "the checkout holds a file RELEASE of its own, which the archive writes")
  endif()
  # Its objects are the checkout's: the scratch repository borrows them.
  execute_process(COMMAND ${GIT} -C "${source}" rev-parse --git-common-dir OUTPUT_VARIABLE common
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(REAL_PATH "${common}" common BASE_DIRECTORY "${source}")
  file(WRITE "${scratch}/objects/info/alternates" "${common}/objects\n")
  execute_process(COMMAND ${git} read-tree ${head_tree} RESULT_VARIABLE status ERROR_VARIABLE error)
  # The tracked files as the work tree has them: HEAD's tree again where
  # nothing is changed.
  if(status EQUAL 0)
    execute_process(COMMAND ${git} add -u RESULT_VARIABLE status ERROR_VARIABLE error)
  endif()
  if(status EQUAL 0)
    execute_process(COMMAND ${git} write-tree OUTPUT_VARIABLE work_tree OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE status ERROR_VARIABLE error)
  endif()
  if(work_tree STREQUAL head_tree)
    file(WRITE "${scratch}/RELEASE"
         "The sources of abceval as the commit ${commit}\n"
         "holds them, for the release made at ${seconds} seconds since 1970 (UTC).\n"
         "Every download built from them is the same bytes as one built from that commit.\n")
  else()
    file(WRITE "${scratch}/RELEASE"
         "The sources of abceval as a work tree held them, with changes that were not committed:\n"
         "they are not the tree of the commit ${commit},\n"
         "on which that work tree stood, for the release made at ${seconds} seconds since 1970 (UTC).\n"
         "Every download built from them is the same bytes as one built from these files.\n")
  endif()
  if(status EQUAL 0)
    execute_process(COMMAND ${git} hash-object -w "${scratch}/RELEASE" OUTPUT_VARIABLE blob
                    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status ERROR_VARIABLE error)
  endif()
  if(status EQUAL 0)
    execute_process(COMMAND ${git} update-index --add --cacheinfo "100644,${blob},RELEASE"
                    RESULT_VARIABLE status ERROR_VARIABLE error)
  endif()
elseif(status EQUAL 0)
  file(REAL_PATH "${BUILD}" build)
  file(RELATIVE_PATH inside "${source}" "${build}")
  if(inside AND NOT inside MATCHES "^\\.\\.")
    file(APPEND "${scratch}/info/exclude" "/${inside}/\n")
  endif()
  set(add add -A)
  if(EVERY_FILE)
    set(add add -A -f)
  endif()
  execute_process(COMMAND ${git} ${add} RESULT_VARIABLE status ERROR_VARIABLE error)
endif()
if(NOT status EQUAL 0)
  file(REMOVE_RECURSE "${scratch}")
  message(FATAL_ERROR "git could not list the files of ${source}: ${error}")
endif()
execute_process(COMMAND ${git} write-tree OUTPUT_VARIABLE tree OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${git} commit-tree -m "the sources of ${PREFIX}" ${tree}
                OUTPUT_VARIABLE what OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status ERROR_VARIABLE error)
if(NOT status EQUAL 0)
  file(REMOVE_RECURSE "${scratch}")
  message(FATAL_ERROR "git commit-tree in ${source}: ${error}")
endif()

# The format from the name, whatever its case (DOS names are upper case).
string(TOLOWER "${OUT}" name)
if(name MATCHES "\\.zip$")
  set(format zip)
elseif(name MATCHES "\\.tar\\.gz$")
  set(format tar.gz)
else()
  message(FATAL_ERROR "${OUT}: neither .zip nor .tar.gz")
endif()
# A ZIP keeps each entry's time in local time: the same for everyone in UTC.
set(ENV{TZ} UTC)
# A tar's entries get git's modes less tar.umask, whose own default leaves
# files writable by the group: 022 gives a download's usual 644 and 755.
execute_process(COMMAND ${git} -c tar.umask=022 archive --format=${format} --prefix=${PREFIX} -o "${OUT}" ${what}
                WORKING_DIRECTORY "${source}"
                RESULT_VARIABLE status ERROR_VARIABLE error)
file(REMOVE_RECURSE "${scratch}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "git archive of ${source}: ${error}")
endif()
# git writes the id of the commit it archives as a ZIP's comment, which
# unzip -l shows as a bare line of 40 hex digits, and which is no part of
# the download. Taken off, the archive ends with the end of its directory,
# whose last field, the comment's length, is then zero.
if(format STREQUAL "zip")
  find_program(TRUNCATE truncate REQUIRED)
  file(SIZE "${OUT}" size)
  math(EXPR length_at "${size} - 42")
  file(READ "${OUT}" length OFFSET ${length_at} LIMIT 2 HEX)
  if(NOT length STREQUAL "2800")
    message(FATAL_ERROR "${OUT}: git wrote no comment of 40 bytes at its end (its length is ${length})")
  endif()
  execute_process(COMMAND ${TRUNCATE} -s ${length_at} "${OUT}" RESULT_VARIABLE status)
  if(status EQUAL 0)
    execute_process(COMMAND ${TRUNCATE} -s +2 "${OUT}" RESULT_VARIABLE status)
  endif()
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OUT}: the comment could not be taken off")
  endif()
endif()
