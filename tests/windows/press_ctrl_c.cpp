// Started in the background in abceval's console: once the named file
// exists, puts a Ctrl-C keystroke into the console's input, as the keyboard
// does.
#include "console_input.hpp"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  return wait_for_file(argv[1]) && press_ctrl_c() ? 0 : 1;
}
