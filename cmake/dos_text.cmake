# Writes a text file as Windows and DOS readers expect it: plain ASCII with
# CR LF line ends. Run as a script:
#   cmake -DIN=file -DOUT=file [-DGROFF=groff] -P dos_text.cmake
# With GROFF, IN is a manual page, rendered as plain text first (no bold,
# underline or overstrike; a superscript two as ^2, which ASCII lacks).
# With WIDTH too, its lines are at most WIDTH columns, indented by 3 and
# not justified: the page's manual for a phone's screen.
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
  execute_process(COMMAND ${GROFF} -man -Tascii -P-cbou -ww ${narrow} "${ascii_page}" OUTPUT_VARIABLE text
                  ERROR_VARIABLE warnings RESULT_VARIABLE status)
  file(REMOVE "${ascii_page}")
  if(NOT status EQUAL 0 OR warnings)
    message(FATAL_ERROR "groff failed on ${IN}: ${warnings}")
  endif()
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
