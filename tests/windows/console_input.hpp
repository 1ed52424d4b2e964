// What the helpers of the console tests share: keystrokes put into the
// console's input as a keyboard makes them, the wait for a test's signal
// file, and abceval run in this console beside a thread that types at it.
#pragma once

#include <windows.h>

#include <vector>

// One key pressed and released: virtual key, character and control-key
// state, as the keyboard gives them.
inline void add_key(std::vector<INPUT_RECORD>& records, WORD vk, wchar_t ch, DWORD state) {
  for (BOOL down : {TRUE, FALSE}) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    key.bKeyDown = down;
    key.wRepeatCount = 1;
    key.wVirtualKeyCode = vk;
    key.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    key.uChar.UnicodeChar = ch;
    key.dwControlKeyState = state;
    records.push_back(record);
  }
}

// Puts the keystrokes into the console's input; false unless all went in.
inline bool press(const std::vector<INPUT_RECORD>& records) {
  DWORD written = 0;
  return WriteConsoleInputW(GetStdHandle(STD_INPUT_HANDLE), records.data(), static_cast<DWORD>(records.size()),
                            &written) &&
         written == records.size();
}

// A Ctrl-C keystroke: virtual key C, Ctrl down, character 3. The terminal
// under Wine's console turns a typed Ctrl-C into a signal instead, so the
// tests press it this way too.
inline bool press_ctrl_c() {
  std::vector<INPUT_RECORD> records;
  add_key(records, 'C', 3, LEFT_CTRL_PRESSED);
  return press(records);
}

// The key-down events waiting in the console's input, left where they are.
inline std::vector<KEY_EVENT_RECORD> key_downs_waiting() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD count = 0;
  std::vector<KEY_EVENT_RECORD> keys;
  if (!GetNumberOfConsoleInputEvents(input, &count) || count == 0) return keys;
  std::vector<INPUT_RECORD> records(count);
  if (!PeekConsoleInputW(input, records.data(), count, &count)) return keys;
  for (DWORD i = 0; i != count; ++i) {
    if (records[i].EventType == KEY_EVENT && records[i].Event.KeyEvent.bKeyDown)
      keys.push_back(records[i].Event.KeyEvent);
  }
  return keys;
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

inline BOOL WINAPI carry_on(DWORD) { return TRUE; }

// Runs abceval.exe in this console, with `typist` on a thread of its own
// beside it, and gives abceval's exit status once it ends (or false when it
// could not start). This program takes Ctrl-C itself without ending, so
// that it stays to tell, and no shell stands between it and abceval to act
// on a Ctrl-C on its own.
inline bool run_abceval(LPTHREAD_START_ROUTINE typist, DWORD& status) {
  SetConsoleCtrlHandler(carry_on, TRUE);
  wchar_t command[] = L"abceval.exe";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) return false;
  CreateThread(nullptr, 0, typist, nullptr, 0, nullptr);
  WaitForSingleObject(process.hProcess, INFINITE);
  return GetExitCodeProcess(process.hProcess, &status);
}
