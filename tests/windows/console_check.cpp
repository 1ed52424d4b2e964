// Run in the same console right after abceval: tells what the key wait left
// behind, the console's input mode and the keystrokes still waiting in its
// input queue, so that a test at a real console can see both.
#include <windows.h>

#include <cstdio>

#include "console_input.hpp"

int main() {
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (!GetConsoleMode(in, &mode)) {
    std::printf("standard input is not a console\n");
    return 1;
  }
  std::printf("line input %s, echo %s, Ctrl-C processing %s\n", (mode & ENABLE_LINE_INPUT) ? "on" : "off",
              (mode & ENABLE_ECHO_INPUT) ? "on" : "off", (mode & ENABLE_PROCESSED_INPUT) ? "on" : "off");
  const auto keys = key_downs_waiting();
  for (const KEY_EVENT_RECORD& key : keys) {
    std::printf("waiting: key 0x%02x char 0x%04x\n", key.wVirtualKeyCode, key.uChar.UnicodeChar);
  }
  std::printf("key-down events waiting: %lu\n", static_cast<unsigned long>(keys.size()));
  return 0;
}
