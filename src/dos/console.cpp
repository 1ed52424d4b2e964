// The console on MS-DOS, through DOS's own services (INT 21h): handles for
// the console, files and devices, DOS's line input with its echo and editing,
// and a key read without echo. Line ends are a carriage return and a line
// feed, on the console and in a file alike.
#include "console.hpp"

#include <cerrno>

#include "dos/int21.hpp"
#include "dos/seam.hpp"

namespace abceval::console {

namespace dos {

int error_number(std::uint16_t code) {
  switch (code) {
    case 5:  // access denied: a file opened for writing only, or for reading only
      return EACCES;
    case 6:  // invalid handle: the handle is closed
      return EBADF;
    default:
      return EIO;
  }
}

int write_error(bool carry, std::uint16_t ax, std::uint16_t requested) {
  if (carry) return error_number(ax);
  return ax < requested ? ENOSPC : 0;
}

std::string_view error_text(int error) {
  switch (error) {
    case ENOSPC:
      return "No space left on device";
    case EBADF:
      return "Bad file descriptor";
    case EACCES:
      return "Permission denied";
    default:
      return "Input/output error";
  }
}

}  // namespace dos

namespace {

using abceval::dos::int21;
using abceval::dos::offset;
using abceval::dos::Registers;

constexpr std::uint16_t input_handle = 0;
constexpr std::uint16_t output_handle = 1;
constexpr std::uint16_t error_handle = 2;

// The handle's device information word, or none (a closed handle).
bool device_info(std::uint16_t handle, std::uint16_t& info) {
  const Registers r = int21({.ax = 0x4400, .bx = handle});
  info = r.dx;
  return !r.carry;
}

// Writes all of [data, data + size) to the handle; returns 0 or the error
// number. A count of 0 would cut a file short, so none is ever asked for.
int write_all(std::uint16_t handle, const char* data, std::size_t size) {
  while (size != 0) {
    const auto chunk = static_cast<std::uint16_t>(size > 0x8000u ? 0x8000u : size);
    const Registers r = int21({.ax = 0x4000, .bx = handle, .cx = chunk, .dx = offset(data)});
    if (const int error = dos::write_error(r.carry, r.ax, chunk); error != 0) return error;
    data += chunk;
    size -= chunk;
  }
  return 0;
}

// Up to `size` bytes of the handle: their count, 0 at its end, or -1 with
// the error number in `error`. On the console this is DOS's line input: the
// typing is echoed and can be edited, and the line comes when Enter is
// pressed, with its carriage return and line feed.
int read_some(std::uint16_t handle, unsigned char* buffer, std::uint16_t size, int& error) {
  const Registers r = int21({.ax = 0x3F00, .bx = handle, .cx = size, .dx = offset(buffer)});
  if (r.carry) {
    error = dos::error_number(r.ax);
    return -1;
  }
  return r.ax;
}

// Standard input is a file (not a device): it can be sought.
bool input_is_file() {
  std::uint16_t info = 0;
  return device_info(input_handle, info) && !dos::is_device(info);
}

// Moves a file's position back by n bytes.
void seek_back(std::uint16_t n) {
  const auto back = static_cast<std::uint32_t>(-static_cast<std::int32_t>(n));
  int21({.ax = 0x4201,
         .bx = input_handle,
         .cx = static_cast<std::uint16_t>(back >> 16),
         .dx = static_cast<std::uint16_t>(back)});
}

// One key from standard input, without echo and without a Ctrl-C check, so
// Ctrl-C is the key with code 3.
std::uint8_t read_key() { return static_cast<std::uint8_t>(int21({.ax = 0x0700}).ax); }

// Ends the program as DOS's Ctrl-C does: ^C on the screen (through the
// error handle, the console's, so that no redirected output holds it), no
// results, and back to the prompt. MS-DOS would have ended it through its
// Ctrl-C handler (INT 23h); DOSBox's, called here, never returns to its
// shell. The status is 130, the one a shell gives a program that an
// interrupt ended, never one the program gives of itself.
[[noreturn]] void end_as_control_c() {
  write_all(error_handle, "^C\r\n", 4);
  for (;;) int21({.ax = 0x4C00 | dos::interrupted_status});
}

}  // namespace

std::string_view line_end() { return "\r\n"; }

bool output_is_device() {
  std::uint16_t info = 0;
  return device_info(output_handle, info) && dos::is_device(info);
}

int write_output(const char* data, std::size_t size) { return write_all(output_handle, data, size); }

void write_error(std::string_view text) { write_all(error_handle, text.data(), text.size()); }

std::string_view error_text(int error) { return dos::error_text(error); }

bool output_is_terminal() {
  std::uint16_t info = 0;
  return device_info(output_handle, info) && dos::is_console_output(info);
}

bool shows_utf8() { return false; }

bool slash_help() { return true; }

std::string_view manual() { return "DOC\\ABCEVAL\\ABCEVAL.TXT"; }

bool help_fits_a_screen() { return true; }

std::string_view end_of_input_keys() { return "Ctrl-Z and Enter at the console"; }

// The .com's one segment holds the image, the buffers and the stack: a
// batch's output goes out in blocks of 2 KiB.
Buffer batch_buffer() {
  static char buffer[2048];
  return {buffer, sizeof buffer};
}

Input::Input() : source_(&Input::refill, this) {}

Read Input::refill(void* self, const unsigned char*& first, const unsigned char*& last, int& error) {
  Input& input = *static_cast<Input*>(self);
  // Held bytes follow an end-of-file mark: the input has ended.
  if (input.held_ != 0) return Read::end;
  // A typed line is at most 128 bytes, so one read takes in the whole line
  // that holds the last value, and none of it is left for the key wait.
  // One DOS read takes at most 65,535 bytes: the .com's buffer is smaller
  // (size first), the buffer of a host's test of this layer is not.
  constexpr std::size_t most = sizeof input.buffer_ < 0xFFFFu ? sizeof input.buffer_ : 0xFFFFu;
  const int got = read_some(input_handle, input.buffer_, static_cast<std::uint16_t>(most), error);
  if (got < 0) return Read::error;
  if (got == 0) return Read::end;
  std::uint16_t info = 0;
  if (!device_info(input_handle, info)) {
    error = EBADF;
    return Read::error;
  }
  if (dos::is_console_input(info) && dos::holds_control_c(input.buffer_, static_cast<std::size_t>(got)))
    end_as_control_c();
  // A line typed at the keyboard that starts with Ctrl-Z ends the input, as
  // DOS's own programs take it (DOS hands the byte over); redirected input
  // ends at the mark, as DOS's C libraries read text.
  const std::size_t size =
      text_before_end(input.buffer_, static_cast<std::size_t>(got), dos::is_console_input(info), input.held_);
  if (size == 0) return Read::end;
  first = input.buffer_;
  last = input.buffer_ + size;
  return Read::bytes;
}

void Input::give_back() {
  if (given_back_) return;
  given_back_ = true;
  const std::size_t untaken = source_.untaken() + held_;
  if (untaken != 0 && input_is_file()) seek_back(static_cast<std::uint16_t>(untaken));
}

bool begin_key_wait(const Input&) { return false; }

int wait_key(Input& in) {
  std::uint16_t info = 0;
  if (!device_info(input_handle, info)) return EBADF;
  if (dos::is_console_input(info)) {
    // The second code of an extended key is taken too, so nothing of the
    // keystroke is left for the next program.
    if (dos::is_extended_prefix(read_key())) read_key();
    return 0;
  }
  // A file or another device: one byte past what the reading took in; at
  // the end of a file, or at its end-of-file mark, there is none, and the
  // wait ends at once, leaving the mark where it is.
  in.give_back();
  unsigned char byte = 0;
  int error = 0;
  if (read_some(input_handle, &byte, 1, error) == 1 && byte == end_mark && !dos::is_device(info)) seek_back(1);
  return error;
}

}  // namespace abceval::console
