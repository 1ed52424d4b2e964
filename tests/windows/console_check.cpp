// Run in the same console right after abceval: tells what the key wait left
// behind, the console's input mode and the keystrokes still waiting in its
// input queue, so that a test at a real console can see both.
#include <windows.h>

#include <cstdio>

int main() {
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (!GetConsoleMode(in, &mode)) {
    std::printf("standard input is not a console\n");
    return 1;
  }
  std::printf("line input %s, echo %s, Ctrl-C processing %s\n", (mode & ENABLE_LINE_INPUT) ? "on" : "off",
              (mode & ENABLE_ECHO_INPUT) ? "on" : "off", (mode & ENABLE_PROCESSED_INPUT) ? "on" : "off");
  INPUT_RECORD events[256];
  DWORD count = 0;
  if (!PeekConsoleInputW(in, events, 256, &count)) count = 0;
  int keys = 0;
  for (DWORD i = 0; i != count; ++i) {
    if (events[i].EventType == KEY_EVENT && events[i].Event.KeyEvent.bKeyDown) {
      ++keys;
      std::printf("waiting: key 0x%02x char 0x%04x\n", events[i].Event.KeyEvent.wVirtualKeyCode,
                  events[i].Event.KeyEvent.uChar.UnicodeChar);
    }
  }
  std::printf("key-down events waiting: %d\n", keys);
  return 0;
}
