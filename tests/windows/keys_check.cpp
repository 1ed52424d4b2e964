// Runs abceval.exe in this console and types at it as a keyboard does, with
// console input events: each time the file FOLDER\N.keys appears (N from 1
// on), its keys go into the console's input, and the file is renamed to
// N.done. Then it reports abceval's exit status and the key-down events it
// left. It takes Ctrl-C itself without ending, so that it stays to tell,
// and no shell stands between it and abceval to act on a Ctrl-C.
// A line of a keys file is one key: "VK CHAR STATE" in hexadecimal, the
// virtual key, the character and the control-key state; a virtual key of 0
// is the one that types CHAR (VkKeyScanW), Shift included.
// Usage: keys_check.exe FOLDER
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

BOOL WINAPI carry_on(DWORD) { return TRUE; }

std::string folder;

void add_key(std::vector<INPUT_RECORD>& records, unsigned vk, unsigned ch, unsigned state) {
  if (vk == 0) {
    const SHORT scan = VkKeyScanW(static_cast<wchar_t>(ch));
    vk = scan & 0xFF;
    if (scan & 0x100) state |= SHIFT_PRESSED;
  }
  for (int down = 1; down >= 0; --down) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    key.bKeyDown = down;
    key.wRepeatCount = 1;
    key.wVirtualKeyCode = static_cast<WORD>(vk);
    key.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    key.uChar.UnicodeChar = static_cast<wchar_t>(ch);
    key.dwControlKeyState = state;
    records.push_back(record);
  }
}

// Presses the keys of one file; false when it cannot be read.
bool press(const std::string& name) {
  FILE* file = std::fopen(name.c_str(), "r");
  if (!file) return false;
  std::vector<INPUT_RECORD> records;
  unsigned vk = 0, ch = 0, state = 0;
  while (std::fscanf(file, "%x %x %x", &vk, &ch, &state) == 3) add_key(records, vk, ch, state);
  std::fclose(file);
  DWORD written = 0;
  return WriteConsoleInputW(GetStdHandle(STD_INPUT_HANDLE), records.data(), static_cast<DWORD>(records.size()),
                            &written) &&
         written == records.size();
}

DWORD WINAPI type_when_due(void*) {
  for (int n = 1;; ++n) {
    const std::string keys = folder + "\\" + std::to_string(n) + ".keys";
    while (GetFileAttributesA(keys.c_str()) == INVALID_FILE_ATTRIBUTES) Sleep(20);
    if (!press(keys)) std::printf("\nthe keys of %s were not all pressed\n", keys.c_str());
    MoveFileA(keys.c_str(), (folder + "\\" + std::to_string(n) + ".done").c_str());
  }
}

DWORD key_downs_waiting() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD count = 0;
  if (!GetNumberOfConsoleInputEvents(input, &count) || count == 0) return 0;
  std::vector<INPUT_RECORD> records(count);
  DWORD read = 0;
  PeekConsoleInputW(input, records.data(), count, &read);
  DWORD downs = 0;
  for (DWORD i = 0; i != read; ++i) downs += records[i].EventType == KEY_EVENT && records[i].Event.KeyEvent.bKeyDown;
  return downs;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  folder = argv[1];
  SetConsoleCtrlHandler(carry_on, TRUE);
  wchar_t command[] = L"abceval.exe";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) return 2;
  CreateThread(nullptr, 0, type_when_due, nullptr, 0, nullptr);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  std::printf("\nabceval status 0x%08lX, key-down events waiting: %lu\n", status, key_downs_waiting());
  std::fflush(stdout);
  ExitProcess(0);
}
