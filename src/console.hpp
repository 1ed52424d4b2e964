// What the dialogue and a batch need of the console: standard output
// written as the console convention has it, standard input as a byte
// source, and the wait for one key. Each platform provides these in a file of its own.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/read_values.hpp"

namespace abceval::console {

// The system's line end.
std::string_view line_end();

// True when standard output is a character device (a terminal, the console,
// /dev/null): text then goes out as it is written.
bool output_is_device();

// Writes all of [data, data + size) to standard output; returns 0, or the
// error number of the failure.
int write_output(const char* data, std::size_t size);

// What the error number of a failed write stands for, in the words the C
// libraries use.
std::string_view error_text(int error);

// Writes all of the text to standard error, as far as it can: nothing is
// left to tell if that fails too.
void write_error(std::string_view text);

// True where programs take /? as a request for their help.
bool slash_help();

// Where the manual is, as the help names it.
std::string_view manual();

// The keys that end the input at a terminal, as the help names them.
std::string_view end_of_input_keys();

// Room for a batch's output to a file or a pipe: large blocks, as much as
// the platform can spare.
struct Buffer {
  char* data;
  std::size_t size;
};
Buffer batch_buffer();

// Standard input, through a buffer of its own: what the reading of the values
// takes in stays here, and the key wait reads past it. A terminal in line
// mode hands over at most one line per read, and never more of a line than
// this buffer holds (Linux keeps at most 4095 bytes of a line, the BSDs
// fewer), so the rest of the line that held the last value is always taken
// in with it and cannot answer the key wait.
class Input {
 public:
  Input() : source_(&Input::refill, this) {}
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  ByteSource& source() { return source_; }

 private:
  static bool refill(void* self, const unsigned char*& first, const unsigned char*& last);

  ByteSource source_;
  unsigned char buffer_[4096];
};

// Waits for one keystroke. On a terminal: without echo and without Enter,
// with keys typed ahead kept, the keystroke's bytes all taken, and the
// terminal left as it was found, however the wait ends. Otherwise: reads one
// byte of standard input; its end ends the wait at once.
void wait_key();

// Standard output as the dialogue writes it: unbuffered on a device, held in
// a 512-byte buffer and written when it fills or at the end otherwise; or
// in a buffer of the caller's.
class Output {
 public:
  Output() : Output({own_, sizeof own_}) {}
  explicit Output(Buffer buffer) : buffer_(buffer), unbuffered_(output_is_device()) {}
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void put(std::string_view text) {
    if (unbuffered_) {
      emit(text.data(), text.size());
      return;
    }
    while (!text.empty()) {
      const std::size_t room = buffer_.size - used_;
      const std::size_t n = text.size() < room ? text.size() : room;
      __builtin_memcpy(buffer_.data + used_, text.data(), n);
      used_ += n;
      text.remove_prefix(n);
      if (used_ == buffer_.size) flush();
    }
  }

  // True once a write has failed; nothing more is written then.
  bool failed() const { return error_ != 0; }

  // Writes what is held; returns 0, or the error number of the first write
  // that failed.
  int finish() {
    flush();
    return error_;
  }

 private:
  void flush() {
    emit(buffer_.data, used_);
    used_ = 0;
  }
  void emit(const char* data, std::size_t size) {
    if (error_ == 0 && size != 0) error_ = write_output(data, size);
  }

  Buffer buffer_;
  bool unbuffered_;
  int error_ = 0;
  std::size_t used_ = 0;
  char own_[512];
};

}  // namespace abceval::console
