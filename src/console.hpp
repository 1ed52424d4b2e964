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
// /dev/null): the dialogue's text then goes out as it is written.
bool output_is_device();

// True when standard output is a terminal (the console, the page's
// terminal): a batch's rows then show as each is made.
bool output_is_terminal();

// True where the console shows bytes 80h..FFh as UTF-8; false where each
// is a character of a code page.
bool shows_utf8();

// Writes all of [data, data + size) to standard output; returns 0, or the
// error number of the failure.
int write_output(const char* data, std::size_t size);

// What the error number of a failed read or write stands for, in the words the C
// libraries use.
std::string_view error_text(int error);

// Writes all of the text to standard error, as far as it can: nothing is
// left to tell if that fails too.
void write_error(std::string_view text);

// True where programs take /? as a request for their help.
bool slash_help();

// True where the help must fit one screen of 24 lines: DOS's console
// keeps nothing that scrolls away, and its shell has no pager to pipe to.
bool help_fits_a_screen();

// Where the manual is, as the help names it.
std::string_view manual();

// The keys that end typed input, and where they are typed, as the help
// names them: "Ctrl-D at a terminal", "Ctrl-Z and Enter at the console".
std::string_view end_of_input_keys();

// Room for a batch's output to a file or a pipe: large blocks, as much as
// the platform can spare.
struct Buffer {
  char* data;
  std::size_t size;
};
Buffer batch_buffer();

// The end-of-file mark of text on Windows and DOS, which ends a redirected
// input there.
inline constexpr unsigned char end_mark = 0x1A;

// What a ReadFile on Windows gave, from its success, the count of bytes it
// read and, where it failed, the system error: a pipe whose writer has gone
// fails with ERROR_BROKEN_PIPE (109), and that is the pipe's end, never an
// error; nor is a read that succeeds with no bytes (a file's end, and
// Wine's broken pipe).
inline constexpr unsigned long windows_broken_pipe = 109;
inline Read windows_read_outcome(bool succeeded, unsigned long got, unsigned long system_error) {
  if (succeeded) return got != 0 ? Read::bytes : Read::end;
  return system_error == windows_broken_pipe ? Read::end : Read::error;
}

// Whether a read on Windows would wait: always at the console, whose read
// waits for a line; on a pipe, when it holds nothing yet, or when it cannot
// tell (Wine's PeekNamedPipe fails on a pipe made outside Windows, and a
// write too many costs less than a row held back); never on a disk file.
enum class WindowsInput : unsigned char { console, pipe, file };
inline bool windows_read_would_wait(WindowsInput kind, bool peeked, unsigned long available) {
  if (kind != WindowsInput::pipe) return kind == WindowsInput::console;
  return !peeked || available == 0;
}

// How many of the `got` bytes a read of text gives (Windows and DOS; 0 is
// the end of the input). Typed at the console, a line that starts with the
// end-of-file mark ends the input; redirected, the input ends at the first
// mark, and `held` is how many bytes read after it are never handed over.
inline std::size_t text_before_end(const unsigned char* data, std::size_t got, bool console, std::size_t& held) {
  if (console) return data[0] == end_mark ? 0 : got;
  std::size_t n = 0;
  while (n != got && data[n] != end_mark) ++n;
  held = got - n;
  return n;
}

// Standard input, through a buffer of its own: what the reading of the values
// takes in stays here, and the key wait reads past it. A terminal in line
// mode hands over at most one line per read, and never more of a line than
// this buffer holds (Linux keeps at most 4095 bytes of a line, the BSDs
// fewer), so the rest of the line that held the last value is always taken
// in with it and cannot answer the key wait. A read that fails is an error,
// never the end. Where the system reads text files to an end-of-file mark
// (1Ah on Windows and DOS), that byte ends a redirected input.
class Input {
 public:
  // Each platform's own: at a terminal it notes what was typed before it.
  Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;
  // Gives back what was read and not taken, as give_back() does.
  ~Input() { give_back(); }

  ByteSource& source() { return source_; }

  // Has `call` called before each read that would wait, on a pipe or a
  // terminal with nothing yet to read: a batch writes there the rows made
  // so far, so that each passes on while its producer pauses. A file's
  // read never waits. (POSIX and Windows; DOS and the page read as before.)
  void before_waiting(void (*call)(void* context), void* context) {
    before_wait_ = call;
    wait_context_ = context;
  }

  // A seekable input (a file) is left just past the last byte taken, so the
  // next program reads on from there; the bytes not taken are dropped.
  // Other inputs keep them.
  void give_back();

 private:
  static Read refill(void* self, const unsigned char*& first, const unsigned char*& last, int& error);

  ByteSource source_;
  // Bytes read past an end-of-file mark, never handed over, and whether what
  // was not taken has been given back (not kept where nothing can be sought).
  [[maybe_unused]] std::size_t held_ = 0;
  [[maybe_unused]] bool given_back_ = false;
  [[maybe_unused]] void (*before_wait_)(void*) = nullptr;
  [[maybe_unused]] void* wait_context_ = nullptr;
  // Whether a read may wait at all (not a file's), once asked: 0 not yet, 1 no, 2 yes.
  [[maybe_unused]] unsigned char may_wait_ = 0;
  // Where a terminal's cursor stands after the reads (POSIX): the bytes of
  // whole lines it held when this was made, before the prompt, typed and
  // echoed before it; all the reads have given; and whether the last one
  // ended a line.
  [[maybe_unused]] unsigned long long typed_before_ = 0;
  [[maybe_unused]] unsigned long long given_ = 0;
  [[maybe_unused]] bool ended_line_ = false;
  friend bool begin_key_wait(const Input& in);
  // Large where there is room: a batch's reads are then few. The .com's
  // one 64 KiB segment holds its code, data and stack, and the page's
  // memory grows by pages of 64 KiB: there size comes first.
#if defined(ABCEVAL_SIZE_FIRST)
  unsigned char buffer_[4096];
#else
  unsigned char buffer_[65536];
#endif
};

// Takes the terminal for the key wait before the results are written, so
// that nothing typed from then on is echoed among them. Returns true when
// the results would not start on a line of their own, where standard
// output is that terminal: keys typed ahead were echoed after the line that
// held the last value, the input ended in the middle of a line (Ctrl-D
// after a digit, or at the prompt), or the values' line was typed and
// echoed before the prompt was shown. A line end is then due first.
// Elsewhere does nothing and returns false.
bool begin_key_wait(const Input& in);

// Waits for one keystroke; returns 0, or the error number of a read that
// failed. On a terminal: without echo and without Enter, with keys typed
// ahead kept, the keystroke's bytes all taken, and the terminal left as it
// was found, however the wait ends. Otherwise: reads one byte of standard
// input past what `in` has taken in (a file's untaken bytes given back
// first); its end ends the wait at once.
int wait_key(Input& in);

// Standard output as the dialogue writes it: unbuffered on a device, held in
// a 512-byte buffer and written when it fills or at the end otherwise; or
// in a buffer of the caller's, unbuffered as the caller says.
class Output {
 public:
  Output() : Output({own_, sizeof own_}, output_is_device()) {}
  // Each put written at once when `unbuffered`.
  Output(Buffer buffer, bool unbuffered) : buffer_(buffer), unbuffered_(unbuffered) {}
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void put(std::string_view text) {
    if (unbuffered_) {
      emit(text.data(), text.size());
      return;
    }
    if (text.data() == buffer_.data + used_ && text.size() <= buffer_.size - used_) {
      // Made in place, in the room that room() gave: held as it stands.
      used_ += text.size();
      if (used_ == buffer_.size) flush();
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

  // Where the next `size` bytes may be made in place, for a put() of them
  // from there that then costs no copy: the free end of the buffer, after
  // what it holds is written out if the end is shorter than `size`. nullptr
  // when unbuffered, or when the whole buffer is shorter, for the caller to
  // make them in its own room.
  char* room(std::size_t size) {
    if (unbuffered_ || buffer_.size < size) return nullptr;
    if (buffer_.size - used_ < size) flush();
    return buffer_.data + used_;
  }

  // True once a write has failed; nothing more is written then.
  bool failed() const { return error_ != 0; }

  // Writes what is held; returns 0, or the error number of the first write
  // that failed.
  int flush() {
    emit(buffer_.data, used_);
    used_ = 0;
    return error_;
  }

 private:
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
