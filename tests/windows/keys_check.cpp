// Runs abceval.exe in this console and types at it as a keyboard does, with
// console input events: each time the file FOLDER\N.keys appears (N from 1
// on), its keys go into the console's input, and the file is renamed to
// N.done. Then it reports abceval's exit status and the key-down events it
// left.
// A line of a keys file is one key: "VK CHAR STATE" in hexadecimal, the
// virtual key, the character and the control-key state; a virtual key of 0
// is the one that types CHAR (VkKeyScanW), Shift included.
// Usage: keys_check.exe FOLDER
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console_input.hpp"

namespace {

std::string folder;

// The keys of one file; false when it cannot be read.
bool read_keys(const std::string& name, std::vector<INPUT_RECORD>& records) {
  FILE* file = std::fopen(name.c_str(), "r");
  if (!file) return false;
  unsigned vk = 0, ch = 0, state = 0;
  while (std::fscanf(file, "%x %x %x", &vk, &ch, &state) == 3) {
    if (vk == 0) {
      const SHORT scan = VkKeyScanW(static_cast<wchar_t>(ch));
      vk = scan & 0xFF;
      if (scan & 0x100) state |= SHIFT_PRESSED;
    }
    add_key(records, static_cast<WORD>(vk), static_cast<wchar_t>(ch), state);
  }
  std::fclose(file);
  return true;
}

DWORD WINAPI type_when_due(void*) {
  for (int n = 1;; ++n) {
    const std::string keys = folder + "\\" + std::to_string(n) + ".keys";
    if (!wait_for_file(keys.c_str())) return 0;
    std::vector<INPUT_RECORD> records;
    if (!read_keys(keys, records) || !press(records))
      std::printf("\nthe keys of %s were not all pressed\n", keys.c_str());
    MoveFileA(keys.c_str(), (folder + "\\" + std::to_string(n) + ".done").c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  folder = argv[1];
  DWORD status = 0;
  if (!run_abceval(type_when_due, status)) return 2;
  std::printf("\nabceval status 0x%08lX, key-down events waiting: %lu\n", status,
              static_cast<unsigned long>(key_downs_waiting().size()));
  std::fflush(stdout);
  // The typist may still be waiting for a file that will not come.
  ExitProcess(0);
}
