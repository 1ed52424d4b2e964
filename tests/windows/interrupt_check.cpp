// Runs abceval.exe in this console and, once the named file exists, presses
// Ctrl-C into the console's input; then reports abceval's exit status and
// how many input events it left. It takes Ctrl-C itself without ending, so
// that it stays to tell, and no shell stands between it and abceval to act
// on the Ctrl-C on its own.
// Usage: interrupt_check.exe FILE
#include <windows.h>

#include <cstdio>

#include "ctrl_c_key.hpp"

namespace {

BOOL WINAPI carry_on(DWORD) { return TRUE; }

const char* file = nullptr;

DWORD WINAPI press_when_due(void*) {
  if (wait_for_file(file)) press_ctrl_c();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  file = argv[1];
  SetConsoleCtrlHandler(carry_on, TRUE);
  wchar_t command[] = L"abceval.exe";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) return 2;
  CreateThread(nullptr, 0, press_when_due, nullptr, 0, nullptr);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  DWORD waiting = 0;
  GetNumberOfConsoleInputEvents(GetStdHandle(STD_INPUT_HANDLE), &waiting);
  std::printf("\nabceval status 0x%08lX, input events waiting: %lu\n", status, waiting);
  return 0;
}
