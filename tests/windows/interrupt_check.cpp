// Runs abceval.exe in this console and, once the named file exists, presses
// Ctrl-C into the console's input; then reports abceval's exit status and
// how many input events it left.
// Usage: interrupt_check.exe FILE
#include <windows.h>

#include <cstdio>

#include "console_input.hpp"

namespace {

const char* file = nullptr;

DWORD WINAPI press_when_due(void*) {
  if (wait_for_file(file)) press_ctrl_c();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  file = argv[1];
  DWORD status = 0;
  if (!run_abceval(press_when_due, status)) return 2;
  DWORD waiting = 0;
  GetNumberOfConsoleInputEvents(GetStdHandle(STD_INPUT_HANDLE), &waiting);
  std::printf("\nabceval status 0x%08lX, input events waiting: %lu\n", status, waiting);
  return 0;
}
