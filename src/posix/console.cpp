// The console on POSIX systems: terminals through termios, pipes and files
// through read(2) and write(2).
#include "console.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>

namespace abceval::console {

std::string_view line_end() { return "\n"; }

bool output_is_device() {
  struct stat st {};
  return fstat(STDOUT_FILENO, &st) == 0 && S_ISCHR(st.st_mode);
}

namespace {

// All of [data, data + size) to fd: 0, or the error number of the write
// that failed. A signal's interruption is retried, and a descriptor left
// non-blocking by someone else (a pipe shared with another program) is
// waited on until it can take more, as a blocking write would wait.
int write_all(int fd, const char* data, std::size_t size) {
  while (size != 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
      struct pollfd p {};
      p.fd = fd;
      p.events = POLLOUT;
      if (poll(&p, 1, -1) < 0 && errno != EINTR) return errno;
      continue;
    }
    // A write of more than zero bytes that writes none is no progress.
    if (n == 0) return EIO;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

int write_output(const char* data, std::size_t size) { return write_all(STDOUT_FILENO, data, size); }

void write_error(std::string_view text) { write_all(STDERR_FILENO, text.data(), text.size()); }

bool output_is_terminal() { return isatty(STDOUT_FILENO) != 0; }

bool shows_utf8() { return true; }

std::string_view error_text(int error) { return std::strerror(error); }

bool slash_help() { return false; }

// The installed page, or, for a program that travels with its page (the
// static tarball's), that file.
#ifndef ABCEVAL_MANUAL
#define ABCEVAL_MANUAL "man abceval"
#endif
std::string_view manual() { return ABCEVAL_MANUAL; }

bool help_fits_a_screen() { return false; }

std::string_view end_of_input_keys() { return "Ctrl-D at a terminal"; }

// Large blocks for a file or a pipe: 1 MiB, so that a batch's rows, some
// three times its input, take few writes (each write's own cost is what
// counts there: a 64 KiB block took a seventh more time for the whole
// batch). Only the pages a batch fills are ever touched.
Buffer batch_buffer() {
  static char buffer[1 << 20];
  return {buffer, sizeof buffer};
}

namespace {

// Up to `size` bytes of fd into `buffer`: their count, 0 at the end, or -1
// with errno set when the read failed. A signal's interruption is retried,
// and a descriptor left non-blocking by someone else is waited on.
ssize_t read_some(int fd, void* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = read(fd, buffer, size);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    struct pollfd p {};
    p.fd = fd;
    p.events = POLLIN;
    if (poll(&p, 1, -1) < 0 && errno != EINTR) return -1;
  }
}

}  // namespace

namespace {

// True when a read of fd would wait: nothing is there yet to read. A file
// is always ready; asked of one that cannot tell, no.
bool read_would_wait(int fd) {
  struct pollfd p {};
  p.fd = fd;
  p.events = POLLIN;
  int n = 0;
  while ((n = poll(&p, 1, 0)) < 0 && errno == EINTR) {
  }
  return n == 0;
}

}  // namespace

namespace {

// Complete lines waiting in the terminal's input in line mode; every byte
// waiting in raw mode.
int waiting_bytes() {
  int n = 0;
  return ioctl(STDIN_FILENO, FIONREAD, &n) == 0 ? n : 0;
}

}  // namespace

// What a terminal holds now is only counted where the key wait finds one.
Input::Input() : source_(&Input::refill, this), typed_before_(static_cast<unsigned>(waiting_bytes())) {}

Read Input::refill(void* self, const unsigned char*& first, const unsigned char*& last, int& error) {
  Input& input = *static_cast<Input*>(self);
  unsigned char* const buffer = input.buffer_;
  if (input.before_wait_ != nullptr) {
    // Asked once: a regular file's reads never wait, and it is read
    // without a poll a block.
    if (input.may_wait_ == 0) {
      struct stat st {};
      input.may_wait_ = fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode) ? 1 : 2;
    }
    if (input.may_wait_ == 2 && read_would_wait(STDIN_FILENO)) input.before_wait_(input.wait_context_);
  }
  const ssize_t n = read_some(STDIN_FILENO, buffer, sizeof buffer_);
  if (n < 0) {
    error = errno;
    return Read::error;
  }
  if (n == 0) return Read::end;
  input.given_ += static_cast<std::size_t>(n);
  input.ended_line_ = buffer[n - 1] == '\n';
  first = buffer;
  last = buffer + n;
  return Read::bytes;
}

void Input::give_back() {
  if (given_back_) return;
  given_back_ = true;
  const auto untaken = static_cast<off_t>(source_.untaken() + held_);
  // A pipe or a terminal cannot seek, and keeps what was read.
  if (untaken != 0) lseek(STDIN_FILENO, -untaken, SEEK_CUR);
}

namespace {

// One byte from fd, or -1 when the read returns 0 or fails; a failure's
// error number goes in `error`.
int read_byte(int fd, int& error) {
  unsigned char byte = 0;
  const ssize_t n = read_some(fd, &byte, 1);
  if (n == 1) return byte;
  if (n < 0) error = errno;
  return -1;
}

// Bytes of one keystroke arrive together; a pause this long means the
// keystroke is complete.
constexpr int quiet_ms = 50;

bool more_follows(int fd) {
  struct pollfd p {};
  p.fd = fd;
  p.events = POLLIN;
  for (;;) {
    const int n = poll(&p, 1, quiet_ms);
    if (n > 0) return (p.revents & POLLIN) != 0;
    if (n == 0 || errno != EINTR) return false;
  }
}

// The rest of a UTF-8 character whose first byte was `lead`.
void take_utf8_tail(int fd, int lead, int& error) {
  const int tail = lead >= 0xF0 && lead <= 0xF4   ? 3
                   : lead >= 0xE0 && lead <= 0xEF ? 2
                   : lead >= 0xC2 && lead <= 0xDF ? 1
                                                  : 0;
  for (int i = 0; i != tail && more_follows(fd); ++i) {
    if (read_byte(fd, error) < 0) return;
  }
}

// One keystroke, whole: a byte, a UTF-8 character, a lone ESC, ESC and a key
// (Alt), ESC O and one byte, or a control sequence up to its final byte.
void take_keystroke(int fd, int& error) {
  int byte = read_byte(fd, error);
  if (byte != 0x1B) {
    if (byte >= 0) take_utf8_tail(fd, byte, error);
    return;
  }
  if (!more_follows(fd)) return;
  byte = read_byte(fd, error);
  if (byte == '[') {
    // Parameters and intermediates (0x20..0x3F) up to a final byte
    // (0x40..0x7E). The Linux console's F1..F5 are ESC [ [ and a letter.
    bool first = true;
    for (int i = 0; i != 32 && more_follows(fd); ++i, first = false) {
      byte = read_byte(fd, error);
      if (byte == '[' && first) continue;
      if (byte < 0x20 || byte > 0x3F) return;
    }
    return;
  }
  if (byte == 'O') {
    if (more_follows(fd)) read_byte(fd, error);
    return;
  }
  if (byte >= 0) take_utf8_tail(fd, byte, error);
}

// The key wait's hold on the terminal. Signal handlers read these, so they
// are set only while the handled signals are blocked.
struct termios saved_mode;
struct termios raw_mode;
volatile sig_atomic_t waiting = 0;  // the key wait is in progress
volatile sig_atomic_t raw = 0;      // raw_mode is in force on standard input

// Every signal whose default is to end the process and that a program can
// catch (SIGKILL cannot be), as this system's signal list has them: each
// would otherwise end the program with the terminal left raw.
constexpr int ending_signals[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,    SIGUSR1, SIGSEGV,
    SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#if defined(__linux__)
    // Linux's own, whose default ends the process there (SIGIO's is to be
    // ignored on the BSDs).
    SIGSTKFLT, SIGIO, SIGPWR,
#endif
#if defined(SIGEMT)
    SIGEMT,
#endif
#if defined(SIGLOST)
    SIGLOST,
#endif
};

// The handled signals: those above, the real-time signals (whose default
// ends the process too; their range is known only when running), then the
// stop and the continue. At most one of each signal number.
int handled_signals[std::size(ending_signals) + 2 + NSIG];
std::size_t handled_count = 0;
struct sigaction previous[std::size(handled_signals)];

void list_handled_signals() {
  if (handled_count != 0) return;
  for (const int sig : ending_signals) handled_signals[handled_count++] = sig;
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) handled_signals[handled_count++] = sig;
#endif
  handled_signals[handled_count++] = SIGTSTP;
  handled_signals[handled_count++] = SIGCONT;
}

void make_raw() {
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw_mode) == 0) raw = 1;
}

void restore_mode() {
  if (raw != 0) {
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
    raw = 0;
  }
}

void set_handler(int sig, void (*handler)(int));

extern "C" void on_ending_signal(int sig) {
  restore_mode();
  // Blocked until this handler returns; then it ends the process as the
  // signal would have without us.
  set_handler(sig, SIG_DFL);
  raise(sig);
}

// Raw again if the wait goes on and we hold the foreground. In the
// background the terminal belongs to someone else; a read stops us until we
// are brought back, and that continue comes here again.
void resume_raw() {
  if (waiting != 0 && raw == 0 && tcgetpgrp(STDIN_FILENO) == getpgrp()) make_raw();
}

extern "C" void on_stop_signal(int sig) {
  const int saved_errno = errno;
  restore_mode();
  set_handler(sig, SIG_DFL);
  raise(sig);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, sig);
  // Stopped here until continued; the system discards the stop instead when
  // no shell could continue us (an orphaned process group).
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  set_handler(sig, on_stop_signal);
  resume_raw();
  errno = saved_errno;
}

extern "C" void on_continue_signal(int) {
  const int saved_errno = errno;
  resume_raw();
  errno = saved_errno;
}

void blocked_set(sigset_t& set) {
  sigemptyset(&set);
  for (std::size_t i = 0; i != handled_count; ++i) sigaddset(&set, handled_signals[i]);
}

void set_handler(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  blocked_set(action.sa_mask);
  // A handler's tcsetattr must not stop the process when it runs in the
  // background.
  sigaddset(&action.sa_mask, SIGTTOU);
  sigaction(sig, &action, nullptr);
}

bool key_wait_begun = false;
sigset_t key_wait_old_mask;

// True when standard output is the terminal that standard input is: what
// is echoed there stands among what is written.
bool output_is_input_terminal() {
  struct stat in {};
  struct stat out {};
  return fstat(STDIN_FILENO, &in) == 0 && fstat(STDOUT_FILENO, &out) == 0 && S_ISCHR(in.st_mode) &&
         S_ISCHR(out.st_mode) && in.st_rdev == out.st_rdev && isatty(STDOUT_FILENO) != 0;
}

}  // namespace

bool begin_key_wait(const Input& in) {
  if (key_wait_begun || tcgetattr(STDIN_FILENO, &saved_mode) != 0) return false;
  key_wait_begun = true;
  raw_mode = saved_mode;
  raw_mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  raw_mode.c_iflag &= ~static_cast<tcflag_t>(IXON);
  raw_mode.c_cc[VMIN] = 1;
  raw_mode.c_cc[VTIME] = 0;

  list_handled_signals();
  sigset_t block;
  blocked_set(block);
  sigprocmask(SIG_BLOCK, &block, &key_wait_old_mask);
  for (std::size_t i = 0; i != handled_count; ++i) {
    sigaction(handled_signals[i], nullptr, &previous[i]);
    // A signal ignored when we were started (nohup, a shell without job
    // control) stays ignored: catching it would let it end or stop us.
    if (previous[i].sa_handler == SIG_IGN && handled_signals[i] != SIGCONT) continue;
    set_handler(handled_signals[i], handled_signals[i] == SIGTSTP   ? on_stop_signal
                                    : handled_signals[i] == SIGCONT ? on_continue_signal
                                                                    : on_ending_signal);
  }
  waiting = 1;
  // In line mode only whole lines count; a line begun after the one that
  // held the last value, already echoed, counts only once the mode is raw.
  const int whole_lines = waiting_bytes();
  // TCSANOW, not TCSAFLUSH: keys typed ahead stay and may end the wait.
  // From here nothing typed is echoed.
  make_raw();
  const bool echoed_ahead = raw != 0 && waiting_bytes() > whole_lines;
  sigprocmask(SIG_SETMASK, &key_wait_old_mask, nullptr);
  // The cursor stands at the start of a line only after a line end that the
  // reads gave and that was typed after the prompt; otherwise it stands
  // after the prompt or after a line that the end of the input cut short.
  const bool after_line_end = in.given_ > in.typed_before_ && in.ended_line_;
  return (echoed_ahead || !after_line_end) && output_is_input_terminal();
}

int wait_key(Input& in) {
  int error = 0;
  if (!key_wait_begun) begin_key_wait(in);
  if (!key_wait_begun) {
    in.give_back();
    read_byte(STDIN_FILENO, error);
    return error;
  }
  take_keystroke(STDIN_FILENO, error);

  sigset_t block;
  blocked_set(block);
  sigprocmask(SIG_BLOCK, &block, nullptr);
  waiting = 0;
  restore_mode();
  for (std::size_t i = 0; i != handled_count; ++i) sigaction(handled_signals[i], &previous[i], nullptr);
  sigprocmask(SIG_SETMASK, &key_wait_old_mask, nullptr);
  key_wait_begun = false;
  return error;
}

}  // namespace abceval::console
