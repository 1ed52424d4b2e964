// The console on a web page (or any host that runs the WebAssembly build):
// the host gives what a terminal in line mode gives, and the program calls
// it through a few imports. The two that wait, for input and for a key, make
// the program pause: the build runs through Binaryen's Asyncify, which
// unwinds the program's stack into a buffer of its own while the host waits
// and winds it back when the host has what was asked for.
#include "console.hpp"

#include <cstdint>
#include <cstring>

namespace {

extern "C" {
// Writes the bytes to standard output (1) or standard error (2); returns 0 or
// an error number.
__attribute__((import_module("abceval"), import_name("write"))) int host_write(int fd, const char* data,
                                                                               std::size_t size);
// True when standard output shows text as it comes (the page's terminal).
__attribute__((import_module("abceval"), import_name("output_is_device"))) int host_output_is_device();
// Pauses until input is there: at most one typed line, or what is left of
// it when it did not fit; returns the count, or 0 at the end of the input.
__attribute__((import_module("abceval"), import_name("read"))) int host_read(unsigned char* buffer, std::size_t size);
// Pauses until one key is pressed (or, with no terminal, one more byte of
// input is read or the input ends); the key is neither echoed nor kept.
__attribute__((import_module("abceval"), import_name("wait_key"))) void host_wait_key();
// True when the terminal's cursor does not stand at the start of a line:
// keys typed after the line that held the last value were echoed (pasted
// with it, say), or the input ended in the middle of a line.
__attribute__((import_module("abceval"), import_name("mid_line"))) int host_mid_line();
}

// Asyncify's buffer: where the stack goes while the program is paused. Its
// first two words hold where the free part begins and where it ends; the
// host sets them up through the address exported below.
struct AsyncBuffer {
  std::uint32_t begin;
  std::uint32_t end;
  alignas(16) unsigned char stack[16384];
} async_buffer;

}  // namespace

extern "C" __attribute__((export_name("abceval_async_buffer"))) void* abceval_async_buffer() {
  async_buffer.begin = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(async_buffer.stack));
  async_buffer.end = async_buffer.begin + sizeof async_buffer.stack;
  return &async_buffer;
}

namespace abceval::console {

std::string_view line_end() { return "\n"; }

bool output_is_device() { return host_output_is_device() != 0; }

int write_output(const char* data, std::size_t size) { return host_write(1, data, size); }

void write_error(std::string_view text) { host_write(2, text.data(), text.size()); }

std::string_view error_text(int error) { return std::strerror(error); }

bool output_is_terminal() { return host_output_is_device() != 0; }

bool shows_utf8() { return true; }

bool slash_help() { return false; }

std::string_view manual() { return "on this page, under \"The manual\""; }

bool help_fits_a_screen() { return false; }

std::string_view end_of_input_keys() { return "Ctrl-D at a terminal"; }

// The page holds no batch: the least room.
Buffer batch_buffer() {
  static char buffer[512];
  return {buffer, sizeof buffer};
}

Input::Input() : source_(&Input::refill, this) {}

// The page's terminal never fails a read: what it gives ends or goes on.
Read Input::refill(void* self, const unsigned char*& first, const unsigned char*& last, int&) {
  unsigned char* const buffer = static_cast<Input*>(self)->buffer_;
  const int got = host_read(buffer, sizeof buffer_);
  if (got <= 0) return Read::end;
  first = buffer;
  last = buffer + got;
  return Read::bytes;
}

// Nothing of the page's input can be sought.
void Input::give_back() {}

bool begin_key_wait(const Input&) { return host_mid_line() != 0; }

int wait_key(Input&) {
  host_wait_key();
  return 0;
}

}  // namespace abceval::console
