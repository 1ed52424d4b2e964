// A Ctrl-C keystroke put into the console's input, as the keyboard makes it:
// virtual key C, Ctrl down, character 3, pressed and released. The terminal
// under Wine's console turns a typed Ctrl-C into a signal instead, so the
// tests press it this way.
#pragma once

#include <windows.h>

inline bool press_ctrl_c() {
  INPUT_RECORD press[2] = {};
  for (int i = 0; i != 2; ++i) {
    KEY_EVENT_RECORD& key = press[i].Event.KeyEvent;
    press[i].EventType = KEY_EVENT;
    key.bKeyDown = i == 0;
    key.wRepeatCount = 1;
    key.wVirtualKeyCode = 'C';
    key.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyW('C', MAPVK_VK_TO_VSC));
    key.uChar.UnicodeChar = 3;
    key.dwControlKeyState = LEFT_CTRL_PRESSED;
  }
  DWORD written = 0;
  return WriteConsoleInputW(GetStdHandle(STD_INPUT_HANDLE), press, 2, &written) && written == 2;
}

// Waits up to a minute for the named file, which a test makes when the
// keystroke is due; false if it never comes.
inline bool wait_for_file(const char* name) {
  for (int tries = 0; GetFileAttributesA(name) == INVALID_FILE_ATTRIBUTES; ++tries) {
    if (tries == 1200) return false;
    Sleep(50);
  }
  return true;
}
