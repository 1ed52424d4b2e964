# Writes a text file as Windows and DOS readers expect it: plain ASCII with
# CR LF line ends. Run as a script:
#   cmake -DIN=file -DOUT=file [-DGROFF=groff] -P dos_text.cmake
# With GROFF, IN is a manual page, rendered as plain text first (no bold,
# underline or overstrike; a superscript two as ^2, which ASCII lacks).
# No word is hyphenated at a line end. With WIDTH too, its lines are at
# most WIDTH columns, indented by 3 and not justified: the page's manual for
# a phone's screen. With PLAIN, it is a text of its own, as Windows and DOS
# readers expect one: one page, without the manual page's header and footer,
# and TITLE, if given, as its first line.
file(READ "${IN}" text)
if(GROFF)
  string(REPLACE "\\(S2" "^2" page "${text}")
  set(narrow "")
  if(WIDTH)
    string(REGEX REPLACE "^(\\.TH[^\n]*\n)" "\\1.na\n" page "${page}")
    set(narrow -rLL=${WIDTH}n -rIN=3n)
  endif()
  get_filename_component(name "${OUT}" NAME)
  set(ascii_page "${OUT}.man")
  file(WRITE "${ascii_page}" "${page}")
  set(plain "")
  if(PLAIN)
    set(plain -rcR=1)
  endif()
  execute_process(COMMAND ${GROFF} -man -Tascii -P-cbou -ww -rHY=0 ${narrow} ${plain} "${ascii_page}" OUTPUT_VARIABLE text
                  ERROR_VARIABLE warnings RESULT_VARIABLE status)
  file(REMOVE "${ascii_page}")
  if(NOT status EQUAL 0 OR warnings)
    message(FATAL_ERROR "groff failed on ${IN}: ${warnings}")
  endif()
  if(PLAIN)
    # The header's line and the blank lines after it; the footer's line and
    # the blank lines before it; and TITLE (the program and its version) as
    # the first line instead.
    string(REGEX REPLACE "^[^\n]*User Commands[^\n]*\n\n*" "" text "${text}")
    string(REGEX REPLACE "\n\n*[^\n]*ABCEVAL\\(1\\)\n*$" "\n" text "${text}")
    if(TITLE)
      set(text "${TITLE}\n\n${text}")
    endif()
  endif()
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
