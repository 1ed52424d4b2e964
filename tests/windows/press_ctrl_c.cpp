// Started in the background in abceval's console: once the named file
// exists, puts a Ctrl-C keystroke into the console's input, as the keyboard
// does. The terminal under Wine's console turns a typed Ctrl-C into a
// signal instead, so a test presses it this way.
#include <windows.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  // Up to a minute: the test creates the file once the program waits.
  for (int tries = 0; GetFileAttributesA(argv[1]) == INVALID_FILE_ATTRIBUTES; ++tries) {
    if (tries == 1200) return 1;
    Sleep(50);
  }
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
  return WriteConsoleInputW(GetStdHandle(STD_INPUT_HANDLE), press, 2, &written) && written == 2 ? 0 : 1;
}
