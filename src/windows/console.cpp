// The console on Windows: the console through its own input modes and input
// events, pipes and files through ReadFile and WriteFile. Line ends are a
// carriage return and a line feed, on the console and in a file alike.
#include "console.hpp"

#include <atomic>
#include <cerrno>
#include <cstring>

#include "windows/seam.hpp"

namespace abceval::console {

namespace windows {

DWORD key_wait_mode(DWORD saved) {
  DWORD mode = saved & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT);
#ifdef ENABLE_VIRTUAL_TERMINAL_INPUT
  mode &= ~static_cast<DWORD>(ENABLE_VIRTUAL_TERMINAL_INPUT);
#endif
  return mode;
}

bool ends_wait(const INPUT_RECORD& event) {
  if (event.EventType != KEY_EVENT) return false;
  const KEY_EVENT_RECORD& key = event.Event.KeyEvent;
  if (!key.bKeyDown) return false;
  switch (key.wVirtualKeyCode) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return false;
    default:
      return true;
  }
}

int error_number(DWORD system_error) {
  switch (system_error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_ACCESS_DENIED:
      return EACCES;
    default:
      return EIO;
  }
}

}  // namespace windows

namespace {

// A standard handle, or nullptr when there is none (a process started with
// it closed gets either nullptr or INVALID_HANDLE_VALUE).
HANDLE std_handle(DWORD which) {
  const HANDLE h = GetStdHandle(which);
  return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

// Writes all of [data, data + size) to h; returns 0 or the error number.
int write_all(HANDLE h, const char* data, std::size_t size) {
  if (h == nullptr) return EBADF;
  while (size != 0) {
    const DWORD chunk = size > 0x1000'0000u ? 0x1000'0000u : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(h, data, chunk, &written, nullptr)) return windows::error_number(GetLastError());
    if (written == 0) return EIO;
    data += written;
    size -= written;
  }
  return 0;
}

// Up to `size` bytes of h: their count, 0 at its end (a file's end, or a
// pipe's, which reads as a broken pipe), or -1 with the error number in
// `error`.
long read_some(HANDLE h, unsigned char* buffer, DWORD size, int& error) {
  if (h == nullptr) {
    error = EBADF;
    return -1;
  }
  DWORD got = 0;
  SetLastError(ERROR_SUCCESS);
  const bool succeeded = ReadFile(h, buffer, size, &got, nullptr) != FALSE;
  const DWORD failure = succeeded ? DWORD{ERROR_SUCCESS} : GetLastError();
  switch (windows_read_outcome(succeeded, got, failure)) {
    case Read::bytes:
      return static_cast<long>(got);
    case Read::end:
      return 0;
    case Read::error:
      break;
  }
  error = windows::error_number(failure);
  return -1;
}

static_assert(windows_broken_pipe == ERROR_BROKEN_PIPE);

// True when a read of h would wait (windows_read_would_wait).
bool read_would_wait(HANDLE h, bool console) {
  const WindowsInput kind = console                                            ? WindowsInput::console
                            : h != nullptr && GetFileType(h) == FILE_TYPE_PIPE ? WindowsInput::pipe
                                                                               : WindowsInput::file;
  DWORD available = 0;
  const bool peeked = kind == WindowsInput::pipe && PeekNamedPipe(h, nullptr, 0, nullptr, &available, nullptr) != FALSE;
  return windows_read_would_wait(kind, peeked, available);
}

// A disk file, which can be sought.
bool is_file(HANDLE h) { return h != nullptr && GetFileType(h) == FILE_TYPE_DISK; }

void seek_back(HANDLE h, std::size_t n) {
  LARGE_INTEGER move{};
  move.QuadPart = -static_cast<LONGLONG>(n);
  SetFilePointerEx(h, move, nullptr, FILE_CURRENT);
}

// The key wait's hold on the console: restored by whichever comes first, the
// end of the wait or a console event that ends the process.
HANDLE wait_input = nullptr;
DWORD saved_mode = 0;
std::atomic<bool> changed{false};
std::atomic<bool> waiting{false};

void restore_mode() {
  if (changed.exchange(false)) SetConsoleMode(wait_input, saved_mode);
}

// Ctrl-C while the line is typed, Ctrl-Break, the console closing, a
// log-off or a shut-down: the mode is put back first. Ctrl-C and Ctrl-Break
// then end the program as Windows ends one that does not handle them, with
// STATUS_CONTROL_C_EXIT and no results, and the keys typed ahead are
// discarded rather than left for the shell. (Wine's own default handling
// ends the program with status 0 instead, so the program does it itself.)
// The rest is left to the default handling.
BOOL WINAPI on_console_event(DWORD event) {
  if (event == CTRL_C_EVENT && waiting) {
    // At the key wait Ctrl-C is a key, as Windows gives it with processed
    // input off; Wine sends the event whatever the mode, and a terminal's
    // Ctrl-C comes only so. The wait takes it as the key it stands for.
    INPUT_RECORD key{};
    key.EventType = KEY_EVENT;
    key.Event.KeyEvent.bKeyDown = TRUE;
    key.Event.KeyEvent.wRepeatCount = 1;
    key.Event.KeyEvent.wVirtualKeyCode = 'C';
    key.Event.KeyEvent.uChar.UnicodeChar = 3;
    key.Event.KeyEvent.dwControlKeyState = LEFT_CTRL_PRESSED;
    DWORD written = 0;
    WriteConsoleInputW(wait_input, &key, 1, &written);
    return TRUE;
  }
  restore_mode();
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    FlushConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE));
    ExitProcess(STATUS_CONTROL_C_EXIT);
  }
  return FALSE;
}

// From the first read of a console to the end of the program.
void handle_console_events() {
  static bool installed = false;
  if (!installed) installed = SetConsoleCtrlHandler(on_console_event, TRUE) != FALSE;
}

// Returns 0, or the error number of a read of the console that failed.
int wait_key_on_console(HANDLE in, DWORD mode) {
  wait_input = in;
  saved_mode = mode;
  handle_console_events();
  // The keys already typed stay in the input buffer and may end the wait.
  if (SetConsoleMode(in, windows::key_wait_mode(mode))) changed = true;
  waiting = true;
  int error = 0;
  for (;;) {
    INPUT_RECORD event{};
    DWORD got = 0;
    if (!ReadConsoleInputW(in, &event, 1, &got)) {
      error = windows::error_number(GetLastError());
      break;
    }
    if (got == 0 || windows::ends_wait(event)) break;
  }
  waiting = false;
  restore_mode();
  return error;
}

}  // namespace

std::string_view line_end() { return "\r\n"; }

bool output_is_device() {
  const HANDLE out = std_handle(STD_OUTPUT_HANDLE);
  return out != nullptr && GetFileType(out) == FILE_TYPE_CHAR;
}

int write_output(const char* data, std::size_t size) { return write_all(std_handle(STD_OUTPUT_HANDLE), data, size); }

void write_error(std::string_view text) { write_all(std_handle(STD_ERROR_HANDLE), text.data(), text.size()); }

std::string_view error_text(int error) { return std::strerror(error); }

bool output_is_terminal() {
  const HANDLE out = std_handle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  return out != nullptr && GetConsoleMode(out, &mode);
}

bool shows_utf8() { return true; }

bool slash_help() { return true; }

std::string_view manual() { return "abceval.txt, beside abceval.exe"; }

bool help_fits_a_screen() { return false; }

std::string_view end_of_input_keys() { return "Ctrl-Z and Enter at the console"; }

// Large blocks for a file or a pipe.
Buffer batch_buffer() {
  static char buffer[65536];
  return {buffer, sizeof buffer};
}

Input::Input() : source_(&Input::refill, this) {}

Read Input::refill(void* self, const unsigned char*& first, const unsigned char*& last, int& error) {
  Input& input = *static_cast<Input*>(self);
  // Held bytes follow an end-of-file mark: the input has ended.
  if (input.held_ != 0) return Read::end;
  const HANDLE in = std_handle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  const bool console = in != nullptr && GetConsoleMode(in, &mode);
  if (console) handle_console_events();
  if (input.before_wait_ != nullptr && read_would_wait(in, console)) input.before_wait_(input.wait_context_);
  const long got = read_some(in, input.buffer_, sizeof input.buffer_, error);
  // A console read that Ctrl-C cut short (it gives nothing, failed or not,
  // and says so): the handler, on a thread of its own, may not have ended
  // the program yet, and no result may come first.
  if (console && got <= 0 && GetLastError() == ERROR_OPERATION_ABORTED) on_console_event(CTRL_C_EVENT);
  if (got < 0) return Read::error;
  if (got == 0) return Read::end;
  // A console line that starts with Ctrl-Z ends the input, as Windows's
  // ReadFile has it (Wine's hands the byte over); redirected input ends at
  // the mark, as the C runtime reads text.
  const std::size_t size = text_before_end(input.buffer_, static_cast<std::size_t>(got), console, input.held_);
  if (size == 0) return Read::end;
  first = input.buffer_;
  last = input.buffer_ + size;
  return Read::bytes;
}

void Input::give_back() {
  if (given_back_) return;
  given_back_ = true;
  const std::size_t untaken = source_.untaken() + held_;
  const HANDLE in = std_handle(STD_INPUT_HANDLE);
  if (untaken != 0 && is_file(in)) seek_back(in, untaken);
}

bool begin_key_wait(const Input&) { return false; }

int wait_key(Input& in) {
  const HANDLE h = std_handle(STD_INPUT_HANDLE);
  if (h == nullptr) return EBADF;
  DWORD mode = 0;
  if (GetConsoleMode(h, &mode)) return wait_key_on_console(h, mode);
  // A file or a pipe: one byte past what the reading took in; at the end,
  // or at an end-of-file mark, there is none, and the wait ends at once,
  // leaving a file's mark where it is.
  in.give_back();
  unsigned char byte = 0;
  int error = 0;
  if (read_some(h, &byte, 1, error) == 1 && byte == end_mark && is_file(h)) seek_back(h, 1);
  return error;
}

}  // namespace abceval::console
