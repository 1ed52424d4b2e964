// The console on POSIX systems: terminals through termios, pipes and files
// through read(2) and write(2).
#include "console.hpp"

#include <poll.h>
#include <signal.h>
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

int write_output(const char* data, std::size_t size) {
  while (size != 0) {
    const ssize_t n = write(STDOUT_FILENO, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

void write_error(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(STDERR_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string_view error_text(int error) { return std::strerror(error); }

bool slash_help() { return false; }

// The installed page, or, for a program that travels with its page (the
// static tarball's), that file.
#ifndef ABCEVAL_MANUAL
#define ABCEVAL_MANUAL "man abceval"
#endif
std::string_view manual() { return ABCEVAL_MANUAL; }

std::string_view end_of_input_keys() { return "Ctrl-D"; }

// Large blocks for a file or a pipe: 64 KiB, as the C library's own
// buffers go at most.
Buffer batch_buffer() {
  static char buffer[65536];
  return {buffer, sizeof buffer};
}

bool Input::refill(void* self, const unsigned char*& first, const unsigned char*& last) {
  unsigned char* const buffer = static_cast<Input*>(self)->buffer_;
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer_);
    if (n > 0) {
      first = buffer;
      last = buffer + n;
      return true;
    }
    // End of input and a failed read alike end the reading.
    if (n == 0 || errno != EINTR) return false;
  }
}

namespace {

// One byte from fd, or -1 when the read returns 0 or fails.
int read_byte(int fd) {
  unsigned char byte = 0;
  for (;;) {
    const ssize_t n = read(fd, &byte, 1);
    if (n == 1) return byte;
    if (n == 0 || errno != EINTR) return -1;
  }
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
void take_utf8_tail(int fd, int lead) {
  const int tail = lead >= 0xF0 && lead <= 0xF4   ? 3
                   : lead >= 0xE0 && lead <= 0xEF ? 2
                   : lead >= 0xC2 && lead <= 0xDF ? 1
                                                  : 0;
  for (int i = 0; i != tail && more_follows(fd); ++i) {
    if (read_byte(fd) < 0) return;
  }
}

// One keystroke, whole: a byte, a UTF-8 character, a lone ESC, ESC and a key
// (Alt), ESC O and one byte, or a control sequence up to its final byte.
void take_keystroke(int fd) {
  int byte = read_byte(fd);
  if (byte != 0x1B) {
    if (byte >= 0) take_utf8_tail(fd, byte);
    return;
  }
  if (!more_follows(fd)) return;
  byte = read_byte(fd);
  if (byte == '[') {
    // Parameters and intermediates (0x20..0x3F) up to a final byte
    // (0x40..0x7E). The Linux console's F1..F5 are ESC [ [ and a letter.
    bool first = true;
    for (int i = 0; i != 32 && more_follows(fd); ++i, first = false) {
      byte = read_byte(fd);
      if (byte == '[' && first) continue;
      if (byte < 0x20 || byte > 0x3F) return;
    }
    return;
  }
  if (byte == 'O') {
    if (more_follows(fd)) read_byte(fd);
    return;
  }
  if (byte >= 0) take_utf8_tail(fd, byte);
}

// The key wait's hold on the terminal. Signal handlers read these, so they
// are set only while the handled signals are blocked.
struct termios saved_mode;
struct termios raw_mode;
volatile sig_atomic_t waiting = 0;  // the key wait is in progress
volatile sig_atomic_t raw = 0;      // raw_mode is in force on standard input

// Those that end the process, then the stop and the continue.
constexpr int handled_signals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGTSTP, SIGCONT};
struct sigaction previous[std::size(handled_signals)];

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
  for (int sig : handled_signals) sigaddset(&set, sig);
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

void wait_key_on_terminal() {
  raw_mode = saved_mode;
  raw_mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  raw_mode.c_iflag &= ~static_cast<tcflag_t>(IXON);
  raw_mode.c_cc[VMIN] = 1;
  raw_mode.c_cc[VTIME] = 0;

  sigset_t block;
  sigset_t old_mask;
  blocked_set(block);
  sigprocmask(SIG_BLOCK, &block, &old_mask);
  for (std::size_t i = 0; i != std::size(handled_signals); ++i) {
    sigaction(handled_signals[i], nullptr, &previous[i]);
    // A signal ignored when we were started (nohup, a shell without job
    // control) stays ignored: catching it would let it end or stop us.
    if (previous[i].sa_handler == SIG_IGN && handled_signals[i] != SIGCONT) continue;
    set_handler(handled_signals[i], handled_signals[i] == SIGTSTP   ? on_stop_signal
                                    : handled_signals[i] == SIGCONT ? on_continue_signal
                                                                    : on_ending_signal);
  }
  waiting = 1;
  // TCSANOW, not TCSAFLUSH: keys typed ahead stay and may end the wait.
  make_raw();
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);

  take_keystroke(STDIN_FILENO);

  sigprocmask(SIG_BLOCK, &block, nullptr);
  waiting = 0;
  restore_mode();
  for (std::size_t i = 0; i != std::size(handled_signals); ++i) sigaction(handled_signals[i], &previous[i], nullptr);
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
}

}  // namespace

void wait_key() {
  if (tcgetattr(STDIN_FILENO, &saved_mode) == 0) {
    wait_key_on_terminal();
  } else {
    read_byte(STDIN_FILENO);
  }
}

}  // namespace abceval::console
