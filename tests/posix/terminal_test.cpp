// The built program on a pseudo-terminal, as a person at a terminal runs it.
//
// Each test plays the part of a terminal emulator and of a shell: it opens a
// pseudo-terminal, starts a session leader on it, and that leader starts the
// program in a process group of its own in the foreground, as a job-control
// shell does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>

#include "keystrokes.hpp"
#include "program_under_test.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string prompt = "enter the values for a,b,c:";

bool same_mode(const termios& x, const termios& y) {
  return x.c_iflag == y.c_iflag && x.c_oflag == y.c_oflag && x.c_cflag == y.c_cflag && x.c_lflag == y.c_lflag &&
         std::memcmp(x.c_cc, y.c_cc, sizeof x.c_cc) == 0;
}

// How the program is started at the terminal.
struct Start {
  int ignored = 0;                // a signal it is started with ignored, as nohup does
  const char* option = nullptr;   // one argument to start it with, or none
  std::string typed_ahead;        // typed before it starts, and echoed then
  bool output_to_pipe = false;    // its standard output a pipe of the test's, not the terminal
};

class Terminal {
 public:
  explicit Terminal(int ignored = 0, const char* option = nullptr) : Terminal(Start{ignored, option, "", false}) {}

  explicit Terminal(const Start& start) : ignored_(start.ignored), option_(start.option) {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) std::abort();
    tcgetattr(slave_, &before_);
    if (start.output_to_pipe) {
      int out[2];
      if (pipe(out) != 0) std::abort();
      output_ = out[0];
      output_end_ = out[1];
    }
    // Typed now, and echoed before the program starts: the terminal takes
    // typed keys in a task of its own, so the echo is waited for.
    if (!start.typed_ahead.empty()) {
      type(start.typed_ahead);
      std::string echo;
      for (const char ch : start.typed_ahead) echo += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
      screen_until(echo);
    }
    int report[2];
    int command[2];
    if (pipe(report) != 0 || pipe(command) != 0) std::abort();
    leader_ = fork();
    if (leader_ == 0) {
      close(report[0]);
      close(command[1]);
      lead(report[1], command[0]);
    }
    close(report[1]);
    close(command[0]);
    if (output_end_ >= 0) close(output_end_);
    report_ = report[0];
    command_ = command[1];
    if (read(report_, &program_, sizeof program_) != sizeof program_) std::abort();
  }

  ~Terminal() {
    if (!ended_) kill(program_, SIGKILL);
    waitpid(leader_, nullptr, 0);
    close(report_);
    close(command_);
    close(master_);
    close(slave_);
    if (output_ >= 0) close(output_);
  }

  // All the program wrote to its standard output, where that is the pipe:
  // read to its end, once the program has ended.
  std::string output() {
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(output_, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    return text;
  }

  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Types `line` once the prompt is on the screen.
  void answer(const std::string& line) {
    screen_until(prompt);
    type(line);
  }

  void type(const std::string& keys) const {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // What the screen has shown so far, waiting until it ends with `tail`.
  const std::string& screen_until(const std::string& tail) {
    const auto deadline = Clock::now() + 5s;
    while (!ends_with(screen_, tail) && Clock::now() < deadline) take_output(20);
    return screen_;
  }

  // All the screen shows, once the program has ended.
  const std::string& screen() {
    take_output(0);
    return screen_;
  }

  termios mode() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now;
  }
  const termios& mode_before() const { return before_; }

  // Waits until the program has put the terminal out of line mode: it is
  // then in the key wait.
  bool wait_until_raw() const {
    const auto deadline = Clock::now() + 5s;
    while ((mode().c_lflag & ICANON) != 0) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }

  // Waits until the program is blocked in a call on its standard input, the
  // terminal: reading it with nothing left there to read (it has taken all
  // that was typed), or polling it for the rest of a keystroke (`polling`).
  // Returns false if that does not come within the bound.
  bool wait_until_blocked(bool polling = false) const {
    const auto deadline = Clock::now() + 5s;
    // x86-64's numbers, and i386's for the 32-bit build: read, then poll.
    const auto in_call = [polling](long number) {
      return polling ? number == 7 || number == 168 || number == 271 : number == 0 || number == 3;
    };
    while (Clock::now() < deadline) {
      std::ifstream call("/proc/" + std::to_string(program_) + "/syscall");
      long number = -1;
      std::string first;
      int waiting = -1;
      if (call >> number >> first && in_call(number) && state() == 'S' && ioctl(slave_, FIONREAD, &waiting) == 0) {
        // Its first argument: fd 0 for a read, the pollfd array for a poll.
        if (polling || (first == "0x0" && waiting == 0)) return true;
      }
      std::this_thread::yield();
    }
    return false;
  }

  bool wait_until_stopped() const {
    const auto deadline = Clock::now() + 5s;
    while (state() != 'T') {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }

  bool wait_until_cooked() const {
    const auto deadline = Clock::now() + 5s;
    while ((mode().c_lflag & ICANON) == 0) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }

  // The program's wait status, or -1 if it is still running after `timeout`.
  int status(std::chrono::milliseconds timeout = 5s) {
    if (ended_) return status_;
    struct pollfd p {};
    p.fd = report_;
    p.events = POLLIN;
    if (poll(&p, 1, static_cast<int>(timeout.count())) != 1) return -1;
    if (read(report_, &status_, sizeof status_) != sizeof status_) return -1;
    ended_ = true;
    return status_;
  }

  void signal(int sig) const { kill(program_, sig); }

  // True while `sig` is sent and not yet delivered (an ignored signal is
  // dropped as it is sent).
  bool signal_pending(int sig) const {
    std::ifstream status("/proc/" + std::to_string(program_) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("ShdPnd:", 0) == 0 || line.rfind("SigPnd:", 0) == 0) {
        const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
        if ((mask >> (sig - 1) & 1) != 0) return true;
      }
    }
    return false;
  }

  // The shell's part in job control: the foreground to the shell itself, as
  // for "bg", or back to the program, as for "fg".
  void shell_takes_foreground() const { command('b'); }
  void program_takes_foreground() const { command('f'); }

  // How often the program has been switched out, by the system or of its own.
  long context_switches() const {
    std::ifstream status("/proc/" + std::to_string(program_) + "/status");
    long total = 0;
    for (std::string line; std::getline(status, line);) {
      if (line.find("ctxt_switches:") != std::string::npos) total += std::stol(line.substr(line.find(':') + 1));
    }
    return total;
  }

  char state() const {
    std::ifstream stat("/proc/" + std::to_string(program_) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close_paren = line.rfind(')');
    return close_paren == std::string::npos || close_paren + 2 >= line.size() ? '?' : line[close_paren + 2];
  }

  // What is left unread on the terminal's input for the next program, once
  // this one has ended (it is ended here if it has not).
  std::string left_over() {
    if (status(0ms) == -1) {
      kill(program_, SIGKILL);
      status();
    }
    // Out of line mode, so that a partial line shows too.
    termios peek = before_;
    peek.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    tcsetattr(slave_, TCSANOW, &peek);
    std::string rest;
    struct pollfd p {};
    p.fd = slave_;
    p.events = POLLIN;
    char buffer[256];
    while (poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0) {
      const ssize_t n = read(slave_, buffer, sizeof buffer);
      if (n <= 0) break;
      rest.append(buffer, static_cast<std::size_t>(n));
    }
    tcsetattr(slave_, TCSANOW, &before_);
    return rest;
  }

 private:
  static bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
  }

  void take_output(int timeout_ms) {
    struct pollfd p {};
    p.fd = master_;
    p.events = POLLIN;
    while (poll(&p, 1, timeout_ms) == 1 && (p.revents & POLLIN) != 0) {
      char buffer[512];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) return;
      screen_.append(buffer, static_cast<std::size_t>(n));
      timeout_ms = 0;
    }
  }

  void command(char what) const {
    ASSERT_EQ(write(command_, &what, 1), 1);
    char done = 0;
    ASSERT_EQ(read(report_, &done, 1), 1);
  }

  // The session leader: the shell's part. Reports the program's pid, hands
  // the foreground about when told, and reports the program's wait status.
  [[noreturn]] void lead(int report, int command) {
    const char* const program = program_under_test();
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    // A shell may set the foreground from the background.
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      setpgid(0, 0);
      tcsetpgrp(slave_, getpgrp());
      sigprocmask(SIG_UNBLOCK, &ttou, nullptr);
      // As an interactive shell starts a job: the signals at their defaults,
      // whatever this test was started with (a shell without job control
      // ignores SIGINT and SIGQUIT in what it starts in the background, and
      // the ignoring is inherited).
      for (const int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGPIPE}) ::signal(sig, SIG_DFL);
      if (ignored_ != 0) ::signal(ignored_, SIG_IGN);
      const struct rlimit no_core {};
      setrlimit(RLIMIT_CORE, &no_core);
#ifdef ABCEVAL_SANITIZED
      // The sanitizer's own handlers take SIGSEGV, SIGBUS and SIGFPE for a
      // fault of the program's, report it and exit, even where the signal
      // was ignored. Sent from outside, they are no fault: left to the
      // program, as in a build without the sanitizer.
      const char* const given = std::getenv("ASAN_OPTIONS");
      const std::string options = std::string(given != nullptr ? given : "") +
                                  ":handle_segv=0:handle_sigbus=0:handle_sigfpe=0";
      setenv("ASAN_OPTIONS", options.c_str(), 1);
#endif
      dup2(slave_, 0);
      dup2(output_end_ >= 0 ? output_end_ : slave_, 1);
      dup2(slave_, 2);
      for (int fd = 3; fd < 64; ++fd) close(fd);
      execl(program, "abceval", option_, static_cast<char*>(nullptr));
      _exit(127);
    }
    setpgid(pid, pid);
    if (write(report, &pid, sizeof pid) != sizeof pid) _exit(1);
    int st = 0;
    for (;;) {
      struct pollfd p {};
      p.fd = command;
      p.events = POLLIN;
      char what = 0;
      if (poll(&p, 1, 5) == 1 && read(command, &what, 1) == 1) {
        tcsetpgrp(slave_, what == 'f' ? pid : getpgrp());
        if (write(report, &what, 1) != 1) _exit(1);
      }
      const pid_t ended = waitpid(pid, &st, WNOHANG);
      if (ended == pid) break;
      if (ended < 0 && errno != EINTR) _exit(1);
    }
    if (write(report, &st, sizeof st) != sizeof st) _exit(1);
    _exit(0);
  }

  int master_ = -1;
  int slave_ = -1;
  int output_ = -1;      // the pipe the program writes its output to, if it does
  int output_end_ = -1;  // its writing end, the program's
  int ignored_ = 0;
  const char* option_ = nullptr;
  int report_ = -1;
  int command_ = -1;
  pid_t leader_ = -1;
  pid_t program_ = -1;
  termios before_{};
  std::string screen_;
  bool ended_ = false;
  int status_ = -1;
};

bool exited_with(int status, int code) { return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == code; }
bool killed_by(int status, int sig) { return status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == sig; }

const std::string results = "22.000000\r\n7.937254\r\n14.062746\r\n";

TEST(OnATerminal, ShowsThePromptBeforeAnyInput) {
  Terminal term;
  EXPECT_EQ(term.screen_until(prompt), prompt);
  EXPECT_EQ(term.status(100ms), -1);
}

TEST(OnATerminal, ShowsTheResultsBeforeTheWaitAndTakesOneUnechoedKey) {
  Terminal term;
  term.answer("1 2 3\n");
  // The terminal echoes the typed line; the results follow at once.
  EXPECT_EQ(term.screen_until(results), prompt + "1 2 3\r\n" + results);
  ASSERT_TRUE(term.wait_until_raw());
  EXPECT_EQ(term.status(100ms), -1) << "ended without a key";
  term.type("k");  // no Enter
  EXPECT_TRUE(exited_with(term.status(), 0));
  EXPECT_EQ(term.screen(), prompt + "1 2 3\r\n" + results) << "the key was echoed";
  EXPECT_TRUE(same_mode(term.mode(), term.mode_before()));
  EXPECT_EQ(term.left_over(), "");
}

// A line typed before the program starts is echoed before its prompt: the
// results go on a line of their own, not after the prompt. A line typed
// after the prompt ends its own line, and the results follow it.
TEST(OnATerminal, PutsTheResultsOnALineOfTheirOwnAfterALineTypedAhead) {
  struct Case {
    const char* ahead;
    const char* after_prompt;  // typed once the prompt shows
    std::string screen;
  };
  const Case cases[] = {
      {"1 2 3\n", "", "1 2 3\r\n" + prompt + "\r\n" + results},
      {"1\n2\n3\n", "", "1\r\n2\r\n3\r\n" + prompt + "\r\n" + results},
      {"1\n", "2 3\n", "1\r\n" + prompt + "2 3\r\n" + results},
  };
  for (const Case& c : cases) {
    Terminal term(Start{.typed_ahead = c.ahead});
    if (*c.after_prompt != '\0') term.answer(c.after_prompt);
    EXPECT_EQ(term.screen_until(results), c.screen) << c.ahead;
    ASSERT_TRUE(term.wait_until_raw());
    term.type("k");
    EXPECT_TRUE(exited_with(term.status(), 0)) << c.ahead;
    EXPECT_EQ(term.screen(), c.screen) << c.ahead;
    EXPECT_EQ(term.left_over(), "") << c.ahead;
  }
}

// With its output sent elsewhere than the terminal, what the terminal
// echoes stands apart from it: the dialogue's bytes are as they always are,
// with no line end of the terminal's.
TEST(OnATerminal, WritesTheDialoguesOwnBytesToAnOutputElsewhere) {
  struct Case {
    const char* ahead;
    const char* typed;  // once the program reads
    const char* shown;  // what the terminal shows
  };
  const Case cases[] = {
      {"1 2 3\n", "", "1 2 3\r\n"},
      {"", "1 2 3\x04\x04", "1 2 3"},
      {"", "1 2 3\nk", "1 2 3\r\nk"},
  };
  for (const Case& c : cases) {
    Terminal term(Start{.typed_ahead = c.ahead, .output_to_pipe = true});
    // Blocked reading the values, or, with them typed ahead, the key.
    ASSERT_TRUE(term.wait_until_blocked()) << c.typed;
    term.type(c.typed);
    if (std::string(c.typed).find('k') == std::string::npos) {
      ASSERT_TRUE(term.wait_until_raw());
      term.type("k");
    }
    EXPECT_TRUE(exited_with(term.status(), 0)) << c.typed;
    EXPECT_EQ(term.output(), prompt + "22.000000\n7.937254\n14.062746\n") << c.ahead << c.typed;
    EXPECT_EQ(term.screen(), c.shown) << c.ahead << c.typed;
  }
}

// The keystroke table that every console's tests read, typed key by key at
// the terminal: what the screen shows, the status, the terminal as it was,
// and nothing left for the shell.
class Keystrokes : public testing::TestWithParam<KeystrokeCase> {};

TEST_P(Keystrokes, ShowWhatTheTableSaysAndLeaveNothing) {
  const KeystrokeCase& row = GetParam();
  Terminal term;
  term.screen_until(prompt);
  // Keys typed together reach the terminal in one write, however busy the
  // machine: a key typed ahead is then there before the program reads on.
  std::string together;
  for (std::size_t k = 0; k != row.keys.size(); ++k) {
    const Keystroke& key = row.keys[k];
    if (key.kind == Keystroke::Kind::bytes) {
      together += key.text;
      // As a person types: the echo is on the screen before a Ctrl-C, which
      // would otherwise throw away an echo not yet made.
      if (k + 1 != row.keys.size() && row.keys[k + 1].text == "\x03") {
        term.type(together);
        term.screen_until(together);
        together.clear();
      }
      if (k + 1 != row.keys.size() && row.keys[k + 1].kind == Keystroke::Kind::bytes) continue;
      term.type(together);
      together.clear();
      continue;
    }
    // The results on the screen, then the key wait, which lasts: the
    // program blocked in its read of the terminal, out of line mode.
    term.screen_until(row.screen.back() + "\r\n");
    ASSERT_TRUE(term.wait_until_raw()) << term.screen();
    ASSERT_TRUE(term.wait_until_blocked()) << "not waiting for the key";
    ASSERT_EQ(term.status(0ms), -1) << "the wait ended by itself";
  }
  const int status = term.status();
  const std::vector<std::string> shown = screen_rows(term.screen());
  EXPECT_TRUE(same_screen(row.screen, shown)) << testing::PrintToString(shown);
  if (row.interrupted) {
    EXPECT_TRUE(killed_by(status, SIGINT)) << status;
  } else {
    EXPECT_TRUE(exited_with(status, row.status)) << status;
  }
  EXPECT_TRUE(same_mode(term.mode(), term.mode_before()));
  EXPECT_EQ(term.left_over(), "");
}

INSTANTIATE_TEST_SUITE_P(Table, Keystrokes, testing::ValuesIn(load_keystrokes(ABCEVAL_KEYSTROKES, prompt)),
                         [](const testing::TestParamInfo<KeystrokeCase>& row) {
                           std::string name;
                           for (const char ch : row.param.name)
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

// A batch typed at a terminal: each triple's line as soon as the line that
// holds its third number is entered, however the triples lie across lines;
// Ctrl-D on an empty line ends it.
TEST(ABatchAtATerminal, ShowsEachLineOnceItsTripleIsEntered) {
  Terminal term(0, "--batch");
  term.type("1 2 3\n");
  EXPECT_EQ(term.screen_until("14.062746\r\n"), "1 2 3\r\n1\t2\t3\t22.000000\t7.937254\t14.062746\r\n");
  term.type("-1 2\n");
  term.screen_until("-1 2\r\n");
  ASSERT_TRUE(term.wait_until_blocked()) << "not reading on";
  EXPECT_EQ(term.status(0ms), -1);
  EXPECT_EQ(term.screen(), "1 2 3\r\n1\t2\t3\t22.000000\t7.937254\t14.062746\r\n-1 2\r\n") << "a line before its triple";
  term.type("3 0 0\n");
  term.screen_until("-5.937254\r\n");
  term.type("0\n\x04");
  EXPECT_TRUE(exited_with(term.status(), 0));
  EXPECT_EQ(term.screen(),
            "1 2 3\r\n1\t2\t3\t22.000000\t7.937254\t14.062746\r\n-1 2\r\n3 0 0\r\n-1\t2\t3\t2.000000\t7.937254\t-5.937254\r\n"
            "0\r\n0\t0\t0\t0.000000\t0.000000\t0.000000\r\n");
  // No key wait: the terminal is as it was, and nothing was left unread.
  EXPECT_TRUE(same_mode(term.mode(), term.mode_before()));
  EXPECT_EQ(term.left_over(), "");
}

struct Key {
  const char* name;
  std::string bytes;
};

std::ostream& operator<<(std::ostream& os, const Key& row) { return os << row.name; }

class TakesAKeystrokeWhole : public testing::TestWithParam<Key> {};

// Every byte of the key is taken: nothing is left for the shell, and the
// program ends normally.
TEST_P(TakesAKeystrokeWhole, LeavingNothingBehind) {
  Terminal term;
  term.answer("1 2 3\n");
  term.screen_until(results);
  ASSERT_TRUE(term.wait_until_raw());
  term.type(GetParam().bytes);
  EXPECT_TRUE(exited_with(term.status(), 0));
  EXPECT_EQ(term.left_over(), "");
  EXPECT_TRUE(same_mode(term.mode(), term.mode_before()));
}

const Key keys[] = {Key{"Letter", "q"}, Key{"Enter", "\r"},
                    Key{"CtrlC", "\x03"},  // an ordinary key here
                    Key{"CtrlZ", "\x1a"}, Key{"CtrlBackslash", "\x1c"}, Key{"CtrlS", "\x13"},
                    Key{"CtrlV", "\x16"}, Key{"ArrowUp", "\x1b[A"}, Key{"ShiftF5", "\x1b[15;2~"},
                    Key{"F1", "\x1bOP"}, Key{"LinuxConsoleF1", "\x1b[[A"}, Key{"Escape", "\x1b"},
                    Key{"AltX", "\x1bx"}, Key{"TwoByteUtf8", "\xc3\xa9"},
                    Key{"ThreeByteUtf8", "\xe2\x82\xac"}, Key{"FourByteUtf8", "\xf0\x9f\x99\x82"}};

std::string key_name(const testing::TestParamInfo<Key>& row) { return row.param.name; }

INSTANTIATE_TEST_SUITE_P(Keys, TakesAKeystrokeWhole, testing::ValuesIn(keys), key_name);

class TakesAKeystrokeThatComesApart : public testing::TestWithParam<Key> {};

// A keystroke whose bytes come apart, the rest once the program is seen
// waiting for it: it waits the quiet time (50 ms) for them, and takes them
// all. The wait begins after the first byte is typed, so a run in which the
// rest followed that byte within 40 ms shows it; on a machine too busy for
// that, the run says nothing and is made again.
TEST_P(TakesAKeystrokeThatComesApart, Whole) {
  for (int attempt = 0; attempt != 10; ++attempt) {
    Terminal term;
    term.answer("1 2 3\n");
    term.screen_until(results);
    ASSERT_TRUE(term.wait_until_raw());
    ASSERT_TRUE(term.wait_until_blocked());
    const auto first = Clock::now();
    term.type(GetParam().bytes.substr(0, 1));
    ASSERT_TRUE(term.wait_until_blocked(true)) << "not waiting for the rest";
    term.type(GetParam().bytes.substr(1));
    if (Clock::now() - first >= 40ms) continue;
    EXPECT_TRUE(exited_with(term.status(), 0));
    EXPECT_EQ(term.left_over(), "");
    return;
  }
  FAIL() << "the rest never followed the first byte within 40 ms";
}

INSTANTIATE_TEST_SUITE_P(Keys, TakesAKeystrokeThatComesApart, testing::ValuesIn([] {
                           std::vector<Key> apart;
                           for (const Key& key : keys) {
                             if (key.bytes.size() > 1) apart.push_back(key);
                           }
                           return apart;
                         }()),
                         key_name);

// Only one keystroke is taken: a second one typed with it stays for the shell.
TEST(OnATerminal, TakesOnlyOneKeystroke) {
  Terminal term;
  term.answer("1 2 3\n");
  term.screen_until(results);
  ASSERT_TRUE(term.wait_until_raw());
  term.type("\x1b[Bz");
  EXPECT_TRUE(exited_with(term.status(), 0));
  EXPECT_EQ(term.left_over(), "z");
}

class EndedBySignal : public testing::TestWithParam<int> {};

// A signal from outside during the wait: the terminal is restored, then the
// program ends by that same signal.
TEST_P(EndedBySignal, RestoresTheTerminalFirst) {
  Terminal term;
  term.answer("1 2 3\n");
  ASSERT_TRUE(term.wait_until_raw());
  term.signal(GetParam());
  EXPECT_TRUE(killed_by(term.status(), GetParam()));
  EXPECT_TRUE(same_mode(term.mode(), term.mode_before()));
}

// A signal that was ignored when the program started stays ignored.
TEST_P(EndedBySignal, UnlessItWasIgnored) {
  Terminal term(GetParam());
  term.answer("1 2 3\n");
  ASSERT_TRUE(term.wait_until_raw());
  term.signal(GetParam());
  // Delivered and passed over: the program reads on.
  const auto deadline = Clock::now() + 5s;
  while (term.signal_pending(GetParam()) && Clock::now() < deadline) std::this_thread::yield();
  ASSERT_TRUE(term.wait_until_blocked());
  EXPECT_EQ(term.status(0ms), -1);
  EXPECT_EQ(term.mode().c_lflag & ICANON, 0u) << "no longer waiting";
  term.type("k");
  EXPECT_TRUE(exited_with(term.status(), 0));
  EXPECT_TRUE(same_mode(term.mode(), term.mode_before()));
}

// A signal sent while the line is read: the terminal is as it was, in line
// mode, and the program ends by that signal.
TEST_P(EndedBySignal, WhileTheLineIsRead) {
  Terminal term;
  term.screen_until(prompt);
  term.type("1 2");
  ASSERT_TRUE(term.wait_until_blocked()) << "not reading the line";
  term.signal(GetParam());
  EXPECT_TRUE(killed_by(term.status(), GetParam()));
  EXPECT_TRUE(same_mode(term.mode(), term.mode_before()));
}

// Every signal whose default action ends a process and that a program can
// catch, as the system itself has them, not as the program lists them: a
// child with the signal at its default and unblocked, sent it, is seen to
// end by it. SIGKILL cannot be caught, nor the signals the C library keeps
// for itself (glibc's two below SIGRTMIN, which sigaction refuses).
std::vector<int> ending_signals() {
  std::vector<int> found;
  for (int sig = 1; sig < NSIG; ++sig) {
    struct sigaction now {};
    if (sig == SIGKILL || sigaction(sig, nullptr, &now) != 0) continue;
    const pid_t child = fork();
    if (child == 0) {
      ::signal(sig, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      const struct rlimit no_core {};
      setrlimit(RLIMIT_CORE, &no_core);
      raise(sig);
      _exit(0);
    }
    int st = 0;
    waitpid(child, &st, WUNTRACED);
    if (WIFSTOPPED(st)) {
      kill(child, SIGKILL);
      waitpid(child, &st, 0);
      continue;
    }
    if (WIFSIGNALED(st) && WTERMSIG(st) == sig) found.push_back(sig);
  }
  return found;
}

const std::vector<int>& every_ending_signal() {
  static const std::vector<int> found = ending_signals();
  return found;
}

// The list is the system's: it holds those a keyboard sends and those that
// a program is sent by others or by its limits.
TEST(EndingSignals, AreFoundOnThisSystem) {
  const std::vector<int>& found = every_ending_signal();
  for (const int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU, SIGVTALRM,
                        static_cast<int>(SIGRTMIN), static_cast<int>(SIGRTMAX)}) {
    EXPECT_NE(std::find(found.begin(), found.end(), sig), found.end()) << sig;
  }
  for (const int sig : {SIGKILL, SIGSTOP, SIGTSTP, SIGCONT, SIGCHLD, SIGWINCH}) {
    EXPECT_EQ(std::find(found.begin(), found.end(), sig), found.end()) << sig;
  }
}

std::string signal_name(int sig) {
  if (sig >= SIGRTMIN && sig <= SIGRTMAX) return "RTMIN_" + std::to_string(sig - SIGRTMIN);
  const char* const name = sigabbrev_np(sig);
  return name != nullptr ? name : std::to_string(sig);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedBySignal, testing::ValuesIn(every_ending_signal()),
                         [](const testing::TestParamInfo<int>& row) { return signal_name(row.param); });

TEST(OnATerminal, RestoresTheTerminalWhileStopped) {
  Terminal term;
  term.answer("1 2 3\n");
  ASSERT_TRUE(term.wait_until_raw());
  term.signal(SIGTSTP);
  ASSERT_TRUE(term.wait_until_cooked());
  EXPECT_TRUE(same_mode(term.mode(), term.mode_before()));
  EXPECT_TRUE(term.wait_until_stopped());
  term.signal(SIGCONT);
  ASSERT_TRUE(term.wait_until_raw());
  term.type("k");
  EXPECT_TRUE(exited_with(term.status(), 0));
  EXPECT_TRUE(same_mode(term.mode(), term.mode_before()));
  EXPECT_EQ(term.screen(), prompt + "1 2 3\r\n" + results);
}

// Continued in the background ("bg"), the program leaves the terminal to the
// shell; brought back ("fg"), it takes up the wait again.
TEST(OnATerminal, LeavesTheTerminalAloneInTheBackground) {
  Terminal term;
  term.answer("1 2 3\n");
  ASSERT_TRUE(term.wait_until_raw());
  term.signal(SIGTSTP);
  ASSERT_TRUE(term.wait_until_cooked());
  term.shell_takes_foreground();
  const long switches = term.context_switches();
  term.signal(SIGCONT);
  // It runs on until its read of the terminal stops it again: it has run
  // (been switched to and from) and is stopped.
  const auto deadline = Clock::now() + 5s;
  while (term.context_switches() == switches && Clock::now() < deadline) std::this_thread::yield();
  EXPECT_NE(term.context_switches(), switches) << "never continued";
  EXPECT_TRUE(term.wait_until_stopped());
  EXPECT_TRUE(same_mode(term.mode(), term.mode_before()));
  term.program_takes_foreground();
  term.signal(SIGCONT);
  ASSERT_TRUE(term.wait_until_raw());
  term.type("k");
  EXPECT_TRUE(exited_with(term.status(), 0));
  EXPECT_TRUE(same_mode(term.mode(), term.mode_before()));
}

}  // namespace
