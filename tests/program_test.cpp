// The built program through pipes and files, as scripts use it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cli/statuses.hpp"
#include "dialogues.hpp"
#include "program_under_test.hpp"

namespace {

const std::string prompt = "enter the values for a,b,c:";

// Expected output, written with "\n", in the program's line ends: a carriage
// return and a line feed for the Windows build.
std::string lines(const std::string& text) {
#ifdef ABCEVAL_CRLF
  std::string crlf;
  for (const char ch : text) {
    if (ch == '\n') crlf += '\r';
    crlf += ch;
  }
  return crlf;
#else
  return text;
#endif
}

// `slow_pipe`: a pipe of one page, marked non-blocking, as one shared with
// a program that wants it so: the program's writes meet it full.
enum class Out { pipe, file, dev_full, closed, dev_null, slow_pipe };

// Standard input: a pipe that the test feeds, or a descriptor of the test's
// own (a file, a directory, a pseudo-terminal), or none. With `peak`, the
// program's own peak resident size is taken (see run_fed).
struct In {
  enum Kind { fed, given, closed } kind = fed;
  int fd = -1;
  bool peak = false;
};

// GNU time, a small process of the host's: a child forked from it starts
// small. One forked from this test starts with the test's own pages (under
// an emulator, the emulator's, some 15 MiB), and Linux keeps that size in
// the child's peak across exec, so the peak would be the test's.
const char* const time_program = "/usr/bin/time";

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
  long max_rss_kib = 0;
  long writes = -1;  // write calls the process made, where /proc tells
};

void write_all(int fd, const char* data, std::size_t size) {
  while (size != 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the program may end without reading it all
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

std::string read_all(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

// Runs the program with standard input fed by `feed` through a pipe and
// standard output sent where `where` says.
Outcome run_fed(const std::function<void(int, pid_t)>& feed, Out where = Out::pipe,
                const std::vector<std::string>& arguments = {}, In input = {}) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) std::abort();
  char file_name[] = "/tmp/abceval-out-XXXXXX";
  int file = -1;
  char peak_name[] = "/tmp/abceval-peak-XXXXXX";
  if (input.peak) {
    const int peak = mkstemp(peak_name);
    if (peak < 0) std::abort();
    close(peak);
  }
  if (where == Out::file) {
    file = mkstemp(file_name);
    if (file < 0) std::abort();
  }
  const pid_t pid = fork();
  if (pid == 0) {
    // The peak resident size taken below is then of the pages the run
    // touches: no range of it is backed by huge pages, whose 2 MiB steps
    // come and go with what the machine has free (an emulator's buffer of
    // translated code takes one when it can). Inside qemu-user this never
    // reaches the host, and without_huge_pages.py does it around the tests.
    prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
    switch (input.kind) {
      case In::fed:
        dup2(in[0], 0);
        break;
      case In::given:
        dup2(input.fd, 0);
        break;
      case In::closed:
        close(0);
        break;
    }
    dup2(err[1], 2);
    switch (where) {
      case Out::pipe:
        dup2(out[1], 1);
        break;
      case Out::slow_pipe:
        fcntl(out[1], F_SETPIPE_SZ, 4096);
        fcntl(out[1], F_SETFL, fcntl(out[1], F_GETFL) | O_NONBLOCK);
        dup2(out[1], 1);
        break;
      case Out::file:
        dup2(file, 1);
        break;
      case Out::dev_full: {
        const int full = open("/dev/full", O_WRONLY);
        dup2(full, 1);
        break;
      }
      case Out::closed:
        close(1);
        break;
      case Out::dev_null: {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        break;
      }
    }
    for (int fd = 3; fd < 64; ++fd) close(fd);
    std::vector<char*> argv;
    if (input.peak) {
      for (const char* word : {time_program, "-f", "%M", "-o"}) argv.push_back(const_cast<char*>(word));
      argv.push_back(peak_name);
    }
#ifdef ABCEVAL_EMULATOR
    argv.push_back(const_cast<char*>(ABCEVAL_EMULATOR));
    argv.push_back(const_cast<char*>(program_under_test()));
#else
    // GNU time runs its command by the path given.
    argv.push_back(const_cast<char*>(input.peak ? program_under_test() : "abceval"));
#endif
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    if (input.peak) execv(time_program, argv.data());
#ifdef ABCEVAL_EMULATOR
    execv(ABCEVAL_EMULATOR, argv.data());
#else
    execv(program_under_test(), argv.data());
#endif
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // Feeding and reading at once: neither side can block the other. A
  // program may end before it has read all it is fed (with arguments it
  // reads nothing): the feeder then gets EPIPE, not a SIGPIPE that would end
  // the tests (blocked in its own thread only, so the program's handling of
  // it is untouched).
  std::thread feeder([&] {
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    feed(in[1], pid);
    close(in[1]);
  });
  Outcome run;
  run.out = read_all(out[0]);
  run.err = read_all(err[0]);
  feeder.join();
  // Before the process is reaped its count of write calls can still be read.
  siginfo_t info{};
  while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  const std::string io = [&] {
    const int fd = open(("/proc/" + std::to_string(pid) + "/io").c_str(), O_RDONLY);
    if (fd < 0) return std::string();
    std::string text = read_all(fd);
    close(fd);
    return text;
  }();
  if (const std::size_t at = io.find("syscw: "); at != std::string::npos) run.writes = std::stol(io.substr(at + 7));
  struct rusage usage {};
  while (wait4(pid, &run.status, 0, &usage) < 0 && errno == EINTR) {
  }
  run.max_rss_kib = usage.ru_maxrss;
  if (input.peak) {
    // What GNU time wrote: the program's peak in KiB, on its last line.
    const int peak = open(peak_name, O_RDONLY);
    const std::string said = peak >= 0 ? read_all(peak) : "";
    if (peak >= 0) close(peak);
    unlink(peak_name);
    const std::size_t last = said.find_last_of("0123456789");
    const std::size_t first = last == std::string::npos ? last : said.find_last_not_of("0123456789", last);
    run.max_rss_kib = last == std::string::npos ? -1 : std::stol(said.substr(first + 1, last - first));
  }
  close(out[0]);
  close(err[0]);
  if (file >= 0) {
    lseek(file, 0, SEEK_SET);
    run.out = read_all(file);
    close(file);
    unlink(file_name);
  }
  return run;
}

Outcome run(const std::string& input, Out where = Out::pipe) {
  return run_fed([&](int fd, pid_t) { write_all(fd, input.data(), input.size()); }, where);
}

// With arguments the program reads nothing and may be gone before the line
// is written.
Outcome run_with(const std::vector<std::string>& arguments, Out where = Out::pipe) {
  return run_fed([](int fd, pid_t) { write_all(fd, "1 2 3\n", 6); }, where, arguments);
}

int exit_status(const Outcome& r) { return WIFEXITED(r.status) ? WEXITSTATUS(r.status) : 128 + WTERMSIG(r.status); }

class Dialogues : public testing::TestWithParam<Dialogue> {};

// Values not read hold 0: the lines still come, and the status tells.
TEST_P(Dialogues, PrintTheResultsByteForByteAndTheStatus) {
  const Outcome r = run(GetParam().input);
  EXPECT_EQ(r.out, prompt + lines(GetParam().output));
  EXPECT_EQ(exit_status(r), GetParam().status);
  EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(Table, Dialogues, testing::ValuesIn(load_dialogues(ABCEVAL_DIALOGUES)));

// The command line. The help is the usage lines, the text, and where the
// manual is; the platforms differ in /? and in that last line.
// A program that travels with its manual names that file instead:
// ABCEVAL_MANUAL_LINE gives the line it must end with.
#ifdef ABCEVAL_CRLF
const std::string usage_line = "usage: abceval [-h | --help | /? | --version]";
const std::string installed_manual_line = "The manual: abceval.txt, beside abceval.exe";
const std::vector<std::string> help_requests = {"--help", "-h", "/?"};
#else
const std::string usage_line = "usage: abceval [-h | --help | --version]";
const std::string installed_manual_line = "The manual: man abceval";
const std::vector<std::string> help_requests = {"--help", "-h"};
#endif
const std::string manual_line =
    std::getenv("ABCEVAL_MANUAL_LINE") ? std::getenv("ABCEVAL_MANUAL_LINE") : installed_manual_line;

TEST(Arguments, HelpGoesToStandardOutputWithStatus0) {
  for (const std::string& request : help_requests) {
    for (const Out where : {Out::pipe, Out::file}) {
      const Outcome r = run_with({request}, where);
      EXPECT_TRUE(r.out.starts_with(lines(usage_line +
                                          "\n       abceval [--exact] [--] [A B C]\n"
                                          "       abceval --explain [--exact] [--] A B C\n"
                                          "       abceval --batch [--keep-going] [--exact]\n\n")))
          << request << ": " << r.out;
      // Every exit status with its words, as the one list of them has them.
      std::string statuses = "\nExit status:\n";
      for (const abceval::ExitStatus& status : abceval::exit_statuses) {
        const std::string code = std::to_string(status.code);
        statuses += std::string(4 - code.size(), ' ') + code + "  " + std::string(status.words) +
                    std::string(status.with_arguments) + "\n";
      }
      EXPECT_NE(r.out.find(lines(statuses)), std::string::npos) << r.out;
      EXPECT_TRUE(r.out.ends_with(lines("\n" + manual_line + "\n"))) << r.out;
      EXPECT_EQ(r.out.find(prompt), std::string::npos) << "the dialogue ran";
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(exit_status(r), 0);
    }
  }
}

TEST(Arguments, VersionIsTheProjectsOwn) {
  const Outcome r = run_with({"--version"});
  EXPECT_EQ(r.out, lines("abceval " ABCEVAL_VERSION "\n"));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(exit_status(r), 0);
}

struct Misuse {
  std::vector<std::string> arguments;
  std::string named;
};

std::ostream& operator<<(std::ostream& os, const Misuse& row) {
  for (const std::string& argument : row.arguments) os << '[' << argument << ']';
  return os;
}

class UsageErrors : public testing::TestWithParam<Misuse> {};

// One line on standard error naming the argument, nothing on standard
// output, no dialogue, and a status of its own.
TEST_P(UsageErrors, NameTheArgumentAndExitWith64) {
  const Outcome r = run_with(GetParam().arguments);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, lines("abceval: unknown argument '" + GetParam().named + "' (abceval --help tells the usage)\n"));
  EXPECT_EQ(exit_status(r), 64);
}

INSTANTIATE_TEST_SUITE_P(Table, UsageErrors,
                         testing::Values(Misuse{{"-H"}, "-H"}, Misuse{{"--HELP"}, "--HELP"},
                                         // Words that start like an option, or stop short of one.
                                         Misuse{{"--helpme"}, "--helpme"}, Misuse{{"--versions"}, "--versions"},
                                         Misuse{{"/??"}, "/??"}, Misuse{{"--hel"}, "--hel"}, Misuse{{"--ver"}, "--ver"},
                                         Misuse{{"--batches"}, "--batches"}, Misuse{{"-hv"}, "-hv"}, Misuse{{""}, ""},
                                         Misuse{{"1x"}, "1x"}));

// Options, then numbers, neither none nor three: the count is said. Other
// words than numbers, or an option among them, say what is expected.
TEST(UsageErrors, AnyOtherCountSaysWhatIsExpected) {
  struct Case {
    std::vector<std::string> arguments;
    const char* said;
  };
  for (const Case& c : {Case{{"5"}, "give none or three numbers, not 1"},
                        Case{{"-5"}, "give none or three numbers, not 1"},
                        Case{{"1", "2"}, "give none or three numbers, not 2"},
                        Case{{"1", "2", "3", "4"}, "give none or three numbers, not 4"},
                        Case{{"--exact", "1", "2"}, "give none or three numbers, not 2"},
                        Case{{"--", "1", "2"}, "give none or three numbers, not 2"},
                        Case{{"1", "x"}, "give three numbers or one option"},
                        // An option, or "--", out of place: named with the word before it.
                        Case{{"x", "--help"}, "'--help' comes after 'x': options come first"},
                        Case{{"1", "--exact", "2"}, "'--exact' comes after '1': options come first"},
                        Case{{"1", "2", "--exact"}, "'--exact' comes after '2': options come first"},
                        Case{{"--explain", "1", "2", "3", "--"},
                             "'--' comes after '3': it ends the options, which come first"}}) {
    const Outcome r = run_with(c.arguments);
    EXPECT_EQ(r.out, "") << c.arguments[0];
    EXPECT_EQ(r.err, lines(std::string("abceval: ") + c.said + " (abceval --help tells the usage)\n")) << c.arguments[0];
    EXPECT_EQ(exit_status(r), 64);
  }
}

// Options that mean nothing as they are given: each named, status 64.
TEST(UsageErrors, NameTheCombinationThatMeansNothing) {
  for (const Misuse& row : {Misuse{{"--help", "--version"}, "'--help' stands alone"},
                            Misuse{{"--batch", "-h"}, "'-h' stands alone"},
                            Misuse{{"--version", "1", "2", "3"}, "'--version' stands alone"},
                            Misuse{{"--exact", "--exact"}, "'--exact' is given twice"},
                            Misuse{{"--batch", "--keep-going", "--batch"}, "'--batch' is given twice"},
                            Misuse{{"--batch", "1", "2", "3"},
                                   "--batch reads its numbers from standard input, not from the arguments"},
                            Misuse{{"--keep-going"}, "--keep-going goes with --batch"},
                            Misuse{{"--keep-going", "1", "2", "3"}, "--keep-going goes with --batch"},
                            Misuse{{"--explain"}, "--explain goes with three numbers"},
                            Misuse{{"--explain", "1", "2"}, "--explain goes with three numbers"},
                            Misuse{{"--batch", "--explain"}, "--explain goes with three numbers"},
                            Misuse{{"--explain", "--explain", "1", "2", "3"}, "'--explain' is given twice"},
                            Misuse{{"-x", "2", "3"}, "unknown argument '-x'"},
                            Misuse{{"--batch", "--exactly"}, "unknown argument '--exactly'"}}) {
    const Outcome r = run_with(row.arguments);
    EXPECT_EQ(r.out, "") << row;
    EXPECT_EQ(r.err, lines("abceval: " + row.named + " (abceval --help tells the usage)\n")) << row;
    EXPECT_EQ(exit_status(r), 64) << row;
  }
}

// Every word a usage error names is shown as a batch's words are: what could
// play tricks on the terminal (an escape sequence, a control, a character
// that turns the text around) escaped, and a word past twenty characters
// cut and marked after its quotes.
TEST(UsageErrors, ShowEveryWordTheyNameEscaped) {
  for (const Misuse& row :
       {Misuse{{"\x1b]0;owned\a\x1b[2J"}, "unknown argument '\\x1b]0;owned\\x07\\x1b[2J'"},
        Misuse{{"-\x1b[2J"}, "unknown argument '-\\x1b[2J'"},
        Misuse{{"1", "\x1b[2J", "3"}, "'\\x1b[2J' is not a whole number"},
        Misuse{{"1", "2", "3\r"}, "'3\\x0d' is not a whole number"},
        Misuse{{"a b\tc"}, "unknown argument 'a b\\x09c'"},
        Misuse{{"\x7f\x01", "--exact"}, "'--exact' comes after '\\x7f\\x01': options come first"},
        Misuse{{"--an-option-far-too-long-to-show"}, "unknown argument '--an-option-far-too-'..."},
        Misuse{{"1", "2", "123456789012345678901234567890x"}, "'12345678901234567890'... is not a whole number"}}) {
    const Outcome r = run_with(row.arguments);
    EXPECT_EQ(r.out, "") << row;
    EXPECT_EQ(r.err, lines("abceval: " + row.named + " (abceval --help tells the usage)\n")) << row;
    EXPECT_EQ(exit_status(r), 64) << row;
  }
}

// Three arguments, one of them not a whole number: the first such is named,
// and nothing is evaluated.
TEST(UsageErrors, NameTheFirstArgumentThatIsNotAWholeNumber) {
  for (const Misuse& row :
       {Misuse{{"1x", "2", "y"}, "1x"}, Misuse{{"1", "", "3"}, ""}, Misuse{{"1", "2", "0x10"}, "0x10"},
        Misuse{{"1.5", "2", "3"}, "1.5"}, Misuse{{"1", "-", "3"}, "-"}, Misuse{{"--", "1", "--help", "3"}, "--help"}}) {
    const Outcome r = run_with(row.arguments);
    EXPECT_EQ(r.out, "") << row;
    EXPECT_EQ(r.err, lines("abceval: '" + row.named + "' is not a whole number (abceval --help tells the usage)\n"))
        << row;
    EXPECT_EQ(exit_status(r), 64) << row;
  }
}

// The dialogue table's rows whose input is three whole numbers and blanks:
// those numbers, as words.
std::vector<std::pair<Dialogue, std::vector<std::string>>> triples_of_the_table() {
  std::vector<std::pair<Dialogue, std::vector<std::string>>> triples;
  for (const Dialogue& row : load_dialogues(ABCEVAL_DIALOGUES)) {
    if (row.status != 0) continue;
    std::vector<std::string> words;
    std::string word;
    bool whole = true;
    for (const char ch : row.input + " ") {
      if (ch == ' ' || (ch >= '\t' && ch <= '\r')) {
        if (!word.empty()) words.push_back(word);
        word.clear();
      } else {
        whole = whole && (std::isdigit(static_cast<unsigned char>(ch)) || ((ch == '-' || ch == '+') && word.empty()));
        word += ch;
      }
    }
    if (whole && words.size() == 3) triples.push_back({row, words});
  }
  return triples;
}

// A whole number's 16-bit value, by the typed rules: the low 16 bits of
// the magnitude (or of its negation after "-"); -1, or 0 after "-", past 32
// bits.
long value16(const std::string& word) {
  const bool minus = word[0] == '-';
  std::string digits = word.substr(word[0] == '-' || word[0] == '+' ? 1 : 0);
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
  if (digits.size() > 10 || (digits.size() == 10 && digits >= "4294967296")) return minus ? 0 : -1;
  const std::uint32_t m = static_cast<std::uint32_t>(std::stoull(digits));
  const auto low = static_cast<std::uint16_t>(minus ? 0u - m : m);
  return low >= 32768 ? static_cast<long>(low) - 65536 : low;
}

// The three lines of a dialogue for the words, as a batch writes them: the
// values as read, then the three results, with tabs.
std::string as_row(const std::vector<std::string>& words, std::string output) {
  for (std::size_t i = 0; i + 1 < output.size(); ++i) {
    if (output[i] == '\n') output[i] = '\t';
  }
  std::string values;
  for (const std::string& word : words) values += std::to_string(value16(word)) + '\t';
  return values + output;
}

TEST(ValuesAsArguments, PrintTheDialoguesLinesWithoutPromptOrWait) {
  const auto triples = triples_of_the_table();
  ASSERT_GE(triples.size(), 14u);
  for (const auto& [row, words] : triples) {
    const Outcome r = run_with(words);
    EXPECT_EQ(r.out, lines(row.output)) << row;
    EXPECT_EQ(r.err, "") << row;
    EXPECT_EQ(exit_status(r), 0) << row;
  }
  // A negative first number is a value, not an option; "--" may come first.
  EXPECT_EQ(run_with({"-8122", "1103", "9225"}).out, lines("-27218.000000\n76142056.000000\n-76169272.000000\n"));
  EXPECT_EQ(run_with({"--", "-1", "2", "3"}).out, lines("2.000000\n7.937254\n-5.937254\n"));
  // The typed rules: 16-bit wrap, saturation at 2^32.
  EXPECT_EQ(run_with({"40000", "70000", "-40000"}).out, lines("-8192.000000\n671719104.000000\n-671727296.000000\n"));
  EXPECT_EQ(run_with({"4294967296", "99999999999999999999", "-4294967296"}).out, run_with({"-1", "-1", "0"}).out);
}

Outcome batch(const std::string& input, Out where = Out::pipe) {
  return run_fed([&](int fd, pid_t) { write_all(fd, input.data(), input.size()); }, where, {"--batch"});
}

// Every triple of the table in one input, each as it was typed (across
// lines, with every kind of blank): one row each, the dialogue's lines.
TEST(Batch, WritesOneRowPerTripleWithTheDialoguesValues) {
  std::string input;
  std::string want;
  for (const auto& [row, words] : triples_of_the_table()) {
    input += row.input + "\n";
    want += as_row(words, row.output);
  }
  for (const Out where : {Out::pipe, Out::file}) {
    const Outcome r = batch(input, where);
    EXPECT_EQ(r.out, lines(want));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(exit_status(r), 0);
  }
  // The table again and again, past several of the output's 64 KiB blocks:
  // rows of every length end a block at every place, and each row is still
  // the dialogue's.
  std::string many_input;
  std::string many_want;
  for (int i = 0; i != 600; ++i) {
    many_input += input;
    many_want += want;
  }
  for (const Out where : {Out::pipe, Out::file}) {
    const Outcome r = batch(many_input, where);
    EXPECT_EQ(r.out, lines(many_want));
    EXPECT_EQ(exit_status(r), 0);
  }
  // Six numbers on one line are two triples.
  EXPECT_EQ(batch("1 2 3 -1 2 3\n").out,
            lines("1\t2\t3\t22.000000\t7.937254\t14.062746\n-1\t2\t3\t2.000000\t7.937254\t-5.937254\n"));
  // The values as read, after the 16-bit wrap.
  EXPECT_EQ(batch("40000 70000 -40000\n").out,
            lines("-25536\t4464\t25536\t-8192.000000\t671719104.000000\t-671727296.000000\n"));
}

// A sample of triples, against the program's own evaluation of each given
// as arguments: a process each, so fewer under an emulator.
TEST(Batch, AgreesWithTheValuesAsArgumentsOnASample) {
#ifdef ABCEVAL_EMULATOR
  const int sample = 8;
#else
  const int sample = 40;
#endif
  std::uint32_t seed = 20261224;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>(seed >> 16) - 32768;
  };
  std::string input;
  std::string want;
  for (int i = 0; i != sample; ++i) {
    const std::vector<std::string> words = {std::to_string(next()), std::to_string(next()), std::to_string(next())};
    input += words[0] + ' ' + words[1] + ' ' + words[2] + '\n';
    const Outcome one = run_with(words);
    ASSERT_EQ(exit_status(one), 0);
    std::string row = as_row(words, one.out);
#ifdef ABCEVAL_CRLF
    for (std::size_t at; (at = row.find("\r\t")) != std::string::npos;) row.erase(at, 1);
#endif
    want += row;
  }
  EXPECT_EQ(batch(input).out, want);
}

struct BadBatch {
  std::string input;
  std::string rows;  // what is written before the error
  std::string error;
};

std::ostream& operator<<(std::ostream& os, const BadBatch& row) { return os << Dialogue{row.input, "", 0}; }

class BadBatches : public testing::TestWithParam<BadBatch> {};

// Every complete triple before the fault is written; then one line names
// where the input went wrong, and the status is 1.
TEST_P(BadBatches, WriteWhatCameBeforeAndSayWhere) {
  const Outcome r = batch(GetParam().input);
  EXPECT_EQ(r.out, lines(GetParam().rows));
  EXPECT_EQ(r.err, lines("abceval: " + GetParam().error + "\n"));
  EXPECT_EQ(exit_status(r), 1);
}

const std::string row_123 = "1\t2\t3\t22.000000\t7.937254\t14.062746\n";

INSTANTIATE_TEST_SUITE_P(
    Table, BadBatches,
    testing::Values(BadBatch{"1 2 3\n1 2 3\n1 2 x\n", row_123 + row_123, "line 3: 'x' is not a number"},
                    BadBatch{"1 2 3\n\n\r\n  4 5 +x 6\n", row_123, "line 4: '+x' is not a number"},
                    BadBatch{"1 2 3 4 -\n", row_123, "line 1: '-' is not a number"},
                    BadBatch{"1 2 3 - 4\n", row_123, "line 1: '-' is not a number"},
                    // A number is a word of its own: one that goes on is bad
                    // as a whole, and its triple gets no row.
                    BadBatch{"1,2,3\n", "", "line 1: '1,2,3' is not a number"},
                    BadBatch{"1 2 3.5\n4 5 6\n", "", "line 1: '3.5' is not a number"},
                    BadBatch{"1 2 3 4 5 6.5\n", row_123, "line 1: '6.5' is not a number"},
                    BadBatch{"1 2 3abc\n", "", "line 1: '3abc' is not a number"},
                    BadBatch{"1 2 3\xc2\xa0" "4\n", "", "line 1: '3\\xc2\\xa04' is not a number"},
                    // What prints nothing or looks like a blank: a Hangul
                    // filler, a variation selector, a no-break space.
                    BadBatch{"1 2 \xe3\x85\xa4\n", "", "line 1: '\\xe3\\x85\\xa4' is not a number"},
                    BadBatch{"1 2 \xef\xb8\x8fx\n", "", "line 1: '\\xef\\xb8\\x8fx' is not a number"},
                    BadBatch{"1 2 \xc2\xa0" "3\n", "", "line 1: '\\xc2\\xa03' is not a number"},
                    BadBatch{"abc", "", "line 1: 'abc' is not a number"},
                    // At most 20 characters of the word, marked when cut; a
                    // control byte as \xNN.
                    BadBatch{"\n\nabcdefghijklmnopqrstuvwxyz\n", "", "line 3: 'abcdefghijklmnopqrst'... is not a number"},
                    // Lines that end at CR, and at CR LF, once.
                    BadBatch{"1 2 3\r1\rx\r", row_123, "line 3: 'x' is not a number"},
                    BadBatch{"1 2 3\r\n1\r\nx\r\n", row_123, "line 3: 'x' is not a number"},
                    BadBatch{"1 2 \x1b[31m\n", "", "line 1: '\\x1b[31m' is not a number"},
                    BadBatch{std::string("1 \0 3", 5), "", "line 1: '\\x00' is not a number"},
                    BadBatch{"\xc3\xa9t\xc3\xa9", "", "line 1: '\xc3\xa9t\xc3\xa9' is not a number"},
                    // Every digit of a line number.
                    BadBatch{"1 2 3" + std::string(11, '\n') + "x\n", row_123, "line 12: 'x' is not a number"},
                    // 20 characters, not 20 bytes: a character across the 20th
                    // byte stays whole, and 20 controls are 80 bytes written.
                    BadBatch{std::string(19, 'a') + "\xc3\xa9" "b", "",
                             "line 1: '" + std::string(19, 'a') + "\xc3\xa9'... is not a number"},
                    BadBatch{std::string(20, '\x01'), "",
                             "line 1: '\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01' is not a number"},
                    // DEL, a C1 control (a terminal's CSI) alone and as UTF-8,
                    // a byte-order mark, a right-to-left override.
                    BadBatch{"1 \x7f", "", "line 1: '\\x7f' is not a number"},
                    BadBatch{"1 2 \x9b" "2J\n", "", "line 1: '\\x9b2J' is not a number"},
                    BadBatch{"1 2 \xc2\x9b" "2J\n", "", "line 1: '\\xc2\\x9b2J' is not a number"},
                    BadBatch{"\xef\xbb\xbf" "1 2 3\n", "", "line 1: '\\xef\\xbb\\xbf1' is not a number"},
                    BadBatch{"\xe2\x80\xae" "321", "", "line 1: '\\xe2\\x80\\xae321' is not a number"},
                    BadBatch{"12x", "", "line 1: '12x' is not a number"},
                    // The input ends inside a triple.
                    BadBatch{"1 2 3\n4 5\n", row_123, "line 2: the input ends after 2 of a triple's 3 values"},
                    BadBatch{"1 2 3 4", row_123, "line 1: the input ends after 1 of a triple's 3 values"}));

struct WithOptions {
  const char* name;
  std::vector<std::string> arguments;
  std::string input;
  std::string out;  // with "\n" for the system's line end
  std::string err;
  int status;
};

std::ostream& operator<<(std::ostream& os, const WithOptions& row) { return os << row.name; }

class Options : public testing::TestWithParam<WithOptions> {};

// --exact and --keep-going wherever they go: the dialogue, three numbers,
// the batch.
TEST_P(Options, DoWhatTheySay) {
  const WithOptions& row = GetParam();
  const Outcome r =
      run_fed([&](int fd, pid_t) { write_all(fd, row.input.data(), row.input.size()); }, Out::pipe, row.arguments);
  EXPECT_EQ(r.out, lines(row.out));
  EXPECT_EQ(r.err, lines(row.err));
  EXPECT_EQ(exit_status(r), row.status);
}

const std::string exact_123 = "22.000000\n7.9372539520263671875\n14.0627460479736328125\n";

// The steps of 1 2 3 as text: each a paragraph within 79 columns, its
// rounding in brackets at its end.
const std::string explained_123 =
    "\n"
    "Read: a = 1, b = 2, c = 3. Every number below is exact.\n"
    "t1: (b+c)*a + (c+a)*b + (b+a)*c = 22, which fits in 16 bits: t1 = 22.\n"
    "S = a^2*b^2 + c^2 + b^2*c^2 + a^2 + c^2*a^2 + b^2 = 63, exactly (in 64-bit\n"
    "  integers).\n"
    "D = S in double precision = 63: S needs no more than 53 significant bits, so\n"
    "  nothing is rounded.\n"
    "sqrt(D) = 7.9372539..., between the single-precision values\n"
    "  7.937253475189208984375 and 7.9372539520263671875, above their midpoint\n"
    "  7.9372537136077880859375, so it rounds up: t2 = 7.9372539520263671875.\n"
    "  [rounded once to single]\n"
    "t = t1 - t2 = 14.0627460479736328125, exactly a single-precision value.\n"
    "Shortcut: the root taken in double precision,\n"
    "  7.93725393319377214851328972144983708858489990234375, and rounded again to\n"
    "  single gives 7.9372539520263671875, the same t2.\n"
    "Shortcut: the radicand summed in double precision is S itself here, and gives\n"
    "  the same t2.\n"
    "To six decimals, as printed: t1 = 22 is exactly 22.000000; t2 =\n"
    "  7.9372539520263671875 lies between 7.937253 and 7.937254, above their\n"
    "  midpoint, so it rounds up to 7.937254; t = 14.0627460479736328125 lies\n"
    "  between 14.062746 and 14.062747, below their midpoint, so it rounds down to\n"
    "  14.062746.\n"
    "Bits, as single precision holds each result (the exponent's 8 are the power of\n"
    "  two plus 127, the significand's 23 those after its leading 1): t1 = 22: sign\n"
    "  0, exponent 10000011 (2^4), significand 01100000000000000000000; t2 =\n"
    "  7.9372539520263671875: sign 0, exponent 10000001 (2^2), significand\n"
    "  11111011111110111111100; t = 14.0627460479736328125: sign 0, exponent\n"
    "  10000010 (2^3), significand 11000010000000100000010.\n";

INSTANTIATE_TEST_SUITE_P(
    Table, Options,
    testing::Values(
        WithOptions{"exact_values", {"--exact", "1", "2", "3"}, "", exact_123, "", 0},
        WithOptions{"exact_values_after_a_mark", {"--exact", "--", "150", "150", "150"}, "",
                    "3928.000000\n38972.0078125\n-35044.0078125\n", "", 0},
        WithOptions{"exact_dialogue", {"--exact"}, "1 2 3\n", prompt + exact_123, "", 0},
        WithOptions{"explain", {"--explain", "1", "2", "3"}, "", "22.000000\n7.937254\n14.062746\n" + explained_123,
                    "", 0},
        WithOptions{"explain_exactly", {"--exact", "--explain", "--", "1", "2", "3"}, "", exact_123 + explained_123,
                    "", 0},
        WithOptions{"exact_dialogue_short", {"--exact"}, "1 2\n", prompt + "4.000000\n3.000000\n1.000000\n", "", 1},
        WithOptions{"exact_batch", {"--batch", "--exact"}, "1 2 3\n-32768 -32768 -32768\n",
                    "1\t2\t3\t22.000000\t7.9372539520263671875\t14.0627460479736328125\n"
                    "-32768\t-32768\t-32768\t0.000000\t1859775360.000000\t-1859775360.000000\n",
                    "", 0},
        WithOptions{"keep_going", {"--batch", "--keep-going"}, "1 2 3\nx 4 5\n1 2 3\n1 2 +\n\n1 2 3\n",
                    row_123 + row_123 + row_123,
                    "abceval: line 2: 'x' is not a number\nabceval: line 4: '+' is not a number\n", 1},
        WithOptions{"keep_going_to_a_short_end", {"--keep-going", "--batch"}, "x\n1 2",
                    "", "abceval: line 1: 'x' is not a number\nabceval: line 2: the input ends after 2 of a triple's 3 values\n",
                    1},
        WithOptions{"keep_going_with_nothing_bad", {"--batch", "--keep-going"}, "1 2 3\n", row_123, "", 0},
        // Going on past a word that goes on from a number, and past values
        // of a triple begun on an earlier line, which are named.
        WithOptions{"keep_going_past_a_decimal_point", {"--batch", "--keep-going"}, "1 2 3.5\n4 5 6\n",
                    "4\t5\t6\t148.000000\t44.192760\t103.807236\n", "abceval: line 1: '3.5' is not a number\n", 1},
        WithOptions{"keep_going_names_what_it_drops", {"--batch", "--keep-going"}, "1 2 3\n4 x\n5 6\n7 8 9\ny\n1 1 1\n",
                    row_123 + "5\t6\t7\t214.000000\t63.237648\t150.762360\n1\t1\t1\t6.000000\t2.449490\t3.550510\n",
                    "abceval: line 2: 'x' is not a number\n"
                    "abceval: line 5: 'y' is not a number; 8 9 from line 4 dropped with it\n",
                    1},
        // Only values from an earlier line are named, with their line; a
        // lone CR ends a line as LF does.
        WithOptions{"keep_going_names_only_earlier_lines", {"--batch", "--keep-going"}, "8\n9 y\n", "",
                    "abceval: line 2: 'y' is not a number; 8 from line 1 dropped with it\n", 1},
        WithOptions{"keep_going_at_lone_crs", {"--batch", "--keep-going"}, "1 2 3\rx\r4 5 6\r7 8 9\r",
                    row_123 + "4\t5\t6\t148.000000\t44.192760\t103.807236\n"
                              "7\t8\t9\t382.000000\t111.727348\t270.272644\n",
                    "abceval: line 2: 'x' is not a number\n", 1},
        WithOptions{"keep_going_exactly", {"--batch", "--keep-going", "--exact"}, "?\n150 150 150\n",
                    "150\t150\t150\t3928.000000\t38972.0078125\t-35044.0078125\n",
                    "abceval: line 1: '?' is not a number\n", 1}),
    [](const testing::TestParamInfo<WithOptions>& row) { return std::string(row.param.name); });

// The explanation of the example whose radicand, summed in doubles, gives
// another t2: the same text on every platform (tests/explained.txt, which
// the DOS build's test reads too), in the platform's line ends.
TEST(Explain, WritesTheSameTextOnEveryPlatform) {
  std::ifstream file(ABCEVAL_EXPLAINED, std::ios::binary);
  ASSERT_TRUE(file) << ABCEVAL_EXPLAINED;
  const std::string want((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const Outcome r = run_with({"--explain", "-30011", "-28730", "1281"});
  EXPECT_EQ(r.out, lines(want));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(exit_status(r), 0);
}

TEST(Explain, ThatCannotBeWrittenIsAFailedWrite) {
  const Outcome r = run_with({"--explain", "1", "2", "3"}, Out::dev_full);
  EXPECT_EQ(r.err, lines("abceval: cannot write standard output: No space left on device\n"));
  EXPECT_EQ(exit_status(r), 2);
}

TEST(Batch, OfNothingWritesNothing) {
  for (const std::string input : {"", "\n", " \t\r\n\n"}) {
    const Outcome r = batch(input);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(exit_status(r), 0);
  }
}

TEST(Batch, ThatCannotBeWrittenIsAFailedWrite) {
  const Outcome r = batch("1 2 3\n", Out::dev_full);
  EXPECT_EQ(r.err, lines("abceval: cannot write standard output: No space left on device\n"));
  EXPECT_EQ(exit_status(r), 2);
}

#ifndef ABCEVAL_CRLF
// A standard output marked non-blocking, which a reader drains slower than
// the batch writes: a write that would block waits until the pipe can take
// it, as at a blocking pipe; every row comes, and the status is 0.
TEST(Batch, WaitsForAPipeMarkedNonBlocking) {
  std::string input;
  for (int i = 0; i != 100'000; ++i) input += "1 2 3\n";
  const Outcome r = batch(input, Out::slow_pipe);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(exit_status(r), 0);
  std::string want;
  for (int i = 0; i != 100'000; ++i) want += row_123;
  EXPECT_TRUE(r.out == want) << r.out.size() << " bytes, not " << want.size();
}
#endif

// producer | abceval --batch | consumer: a producer that writes a triple
// and its line end, then waits for that triple's row before it writes the
// next, gets each row while it waits. The bound on each wait is for a hang,
// never reached by a program that streams.
TEST(Batch, PassesEachRowOnWhileTheInputPauses) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    for (int fd = 3; fd < 64; ++fd) close(fd);
#ifdef ABCEVAL_EMULATOR
    execl(ABCEVAL_EMULATOR, ABCEVAL_EMULATOR, program_under_test(), "--batch", static_cast<char*>(nullptr));
#else
    execl(program_under_test(), "abceval", "--batch", static_cast<char*>(nullptr));
#endif
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  const std::pair<const char*, std::string> triples[] = {
      {"1 2 3\n", lines(row_123)},
      {"-1 2 3\n", lines("-1\t2\t3\t2.000000\t7.937254\t-5.937254\n")},
      // A triple across two lines comes when its last number's line does.
      {"3 4\n0\n", lines("3\t4\t0\t24.000000\t13.000000\t11.000000\n")},
  };
  for (const auto& [triple, row] : triples) {
    write_all(in[1], triple, std::strlen(triple));
    std::string got;
    while (got.size() < row.size()) {
      struct pollfd p {};
      p.fd = out[0];
      p.events = POLLIN;
      if (poll(&p, 1, 60'000) != 1) break;
      char buffer[256];
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(got, row) << "the row of " << triple << " did not come while the input paused";
    if (got != row) break;
  }
  close(in[1]);
  EXPECT_EQ(read_all(out[0]), "");
  close(out[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A million triples take no more memory than ten thousand.
TEST(Batch, RunsInConstantMemory) {
  const auto triples = [](int n) {
    return [n](int fd, pid_t) {
      std::string chunk;
      for (int i = 0; i != 1000; ++i) chunk += "-8122 1103 9225\n";
      for (int i = 0; i != n / 1000; ++i) write_all(fd, chunk.data(), chunk.size());
    };
  };
  const Outcome small = run_fed(triples(10'000), Out::file, {"--batch"}, {.peak = true});
  const Outcome large = run_fed(triples(1'000'000), Out::file, {"--batch"}, {.peak = true});
  ASSERT_GT(small.max_rss_kib, 0) << "no peak from " << time_program;
  EXPECT_EQ(exit_status(large), 0);
  EXPECT_EQ(large.out.size(), 1'000'000 * lines("-8122\t1103\t9225\t-27218.000000\t76142056.000000\t-76169272.000000\n").size());
#ifndef ABCEVAL_SANITIZED
  // (A sanitizer's runtime keeps records of its own that grow with the run.)
  EXPECT_LT(large.max_rss_kib, small.max_rss_kib + 1024) << "10^4 triples: " << small.max_rss_kib << " KiB";
#endif
}

TEST(Arguments, HelpThatCannotBeWrittenIsAFailedWrite) {
  const Outcome r = run_with({"--help"}, Out::dev_full);
  EXPECT_EQ(r.err, lines("abceval: cannot write standard output: No space left on device\n"));
  EXPECT_EQ(exit_status(r), 2);
}

TEST(ThroughAFile, HoldsThePromptThenTheResults) {
  const Outcome r = run("1 2 3\n", Out::file);
  EXPECT_EQ(r.out, lines("enter the values for a,b,c:22.000000\n7.937254\n14.062746\n"));
  EXPECT_EQ(exit_status(r), 0);
}

struct Failure {
  Out where;
  const char* message;
};

std::ostream& operator<<(std::ostream& os, const Failure& row) { return os << row.message; }

class UnwritableOutput : public testing::TestWithParam<Failure> {};

TEST_P(UnwritableOutput, ExitsWithTwoAndSaysWhy) {
  const Outcome r = run("1 2 3\n", GetParam().where);
  EXPECT_EQ(exit_status(r), 2);
  EXPECT_EQ(r.err, lines(std::string("abceval: cannot write standard output: ") + GetParam().message + "\n"));
}

INSTANTIATE_TEST_SUITE_P(ExitStatus, UnwritableOutput,
                         testing::Values(Failure{Out::dev_full, "No space left on device"},
                                         Failure{Out::closed, "Bad file descriptor"}));

// A file of the test's own, as standard input: the program's run on it, and
// where it left the file's offset, which a program run after it in the same
// shell group reads on from.
struct FromFile {
  Outcome run;
  long offset;
};

FromFile run_on_file(const std::string& content, const std::vector<std::string>& arguments = {}) {
  char name[] = "/tmp/abceval-in-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) std::abort();
  unlink(name);
  write_all(fd, content.data(), content.size());
  lseek(fd, 0, SEEK_SET);
  FromFile r{run_fed([](int, pid_t) {}, Out::pipe, arguments, {In::given, fd}), 0};
  r.offset = static_cast<long>(lseek(fd, 0, SEEK_CUR));
  close(fd);
  return r;
}

struct Offset {
  const char* name;
  std::string input;
  std::vector<std::string> arguments;
  long offset;
  int status;
};

std::ostream& operator<<(std::ostream& os, const Offset& row) { return os << row.name; }

class LeavesTheOffset : public testing::TestWithParam<Offset> {};

// Just past the last byte taken, so that { abceval; cat; } < file hands the
// rest to cat: the dialogue's key wait takes the byte after the third value.
TEST_P(LeavesTheOffset, JustPastTheLastByteTaken) {
  const FromFile r = run_on_file(GetParam().input, GetParam().arguments);
  EXPECT_EQ(r.offset, GetParam().offset);
  EXPECT_EQ(exit_status(r.run), GetParam().status) << r.run.err;
}

const std::string long_rest(5000, 'r');

INSTANTIATE_TEST_SUITE_P(
    Table, LeavesTheOffset,
    testing::Values(Offset{"dialogue", "1 2 3\nrest\n", {}, 6, 0},
                    Offset{"dialogue_before_a_long_rest", "1 2 3 " + long_rest, {}, 6, 0},
                    Offset{"dialogue_at_the_end", "1 2 3", {}, 5, 0},
                    Offset{"dialogue_short", "1 2\n", {}, 4, 1},
                    Offset{"arguments_take_nothing", "1 2 3\n", {"4", "5", "6"}, 0, 0},
                    Offset{"batch_to_the_end", "1 2 3\n" + long_rest.substr(0, 0) + "4 5 6\n", {"--batch"}, 12, 0},
                    Offset{"batch_at_bad_input", "1 2 3\nxy z\n" + long_rest, {"--batch"}, 8, 1},
#ifdef ABCEVAL_CRLF
                    // Windows: the end-of-file mark ends a redirected input,
                    // and stays where it is.
                    Offset{"dialogue_at_an_end_mark", "1 2 3\x1a" "4 5 6\n", {}, 5, 0},
                    Offset{"dialogue_short_at_an_end_mark", "1 2\x1a" "3\n", {}, 3, 1},
                    Offset{"batch_at_an_end_mark", "1 2 3\n4\x1a" "5 6\n", {"--batch"}, 7, 1}
#else
                    Offset{"batch_at_a_long_word", "1 2 3 " + long_rest, {"--batch"}, 6 + 20, 1}
#endif
                    ),
    [](const testing::TestParamInfo<Offset>& row) { return std::string(row.param.name); });

#ifdef ABCEVAL_CRLF
// Windows reads redirected text to its end-of-file mark, a pipe's as a file's.
TEST(EndMark, EndsARedirectedInput) {
  const Outcome r = batch("1 2 3\r\n\x1a" "4 5 6\r\n");
  EXPECT_EQ(r.out, lines(row_123));
  EXPECT_EQ(exit_status(r), 0);
  EXPECT_EQ(run("1 2\x1a" "3\n").out, prompt + lines("4.000000\n3.000000\n1.000000\n"));
}
#else
// Elsewhere it is a byte like any other.
TEST(EndMark, IsAByteLikeAnyOther) {
  EXPECT_EQ(batch("1 2 3\n\x1a").err, "abceval: line 2: '\\x1a' is not a number\n");
}
#endif

struct ReadFailure {
  const char* name;
  std::vector<std::string> arguments;
  In input;
  std::string out;  // what is written first
  const char* message;
};

std::ostream& operator<<(std::ostream& os, const ReadFailure& row) { return os << row.name; }

class UnreadableInput : public testing::TestWithParam<ReadFailure> {};

// A read that fails is never the end: it is said, with status 2, and the
// dialogue prints no results.
TEST_P(UnreadableInput, ExitsWithTwoAndSaysWhy) {
  In input = GetParam().input;
  if (input.kind == In::given) input.fd = open("/tmp", O_RDONLY | O_DIRECTORY);
  const Outcome r = run_fed([](int, pid_t) {}, Out::pipe, GetParam().arguments, input);
  if (input.kind == In::given) close(input.fd);
  EXPECT_EQ(r.out, GetParam().out);
#ifdef ABCEVAL_CRLF
  // Wine's words for these are its own (Windows cannot redirect from a
  // directory): the line is checked as far as it is the program's.
  EXPECT_EQ(r.err.rfind("abceval: cannot read standard input: ", 0), 0u) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
#else
  EXPECT_EQ(r.err, std::string("abceval: cannot read standard input: ") + GetParam().message + "\n");
#endif
  EXPECT_EQ(exit_status(r), 2);
}

INSTANTIATE_TEST_SUITE_P(
    ExitStatus, UnreadableInput,
    testing::Values(ReadFailure{"dialogue_from_a_directory", {}, {In::given}, prompt, "Is a directory"},
                    ReadFailure{"batch_from_a_directory", {"--batch"}, {In::given}, "", "Is a directory"},
                    ReadFailure{"dialogue_closed", {}, {In::closed}, prompt, "Bad file descriptor"},
                    ReadFailure{"batch_closed", {"--batch"}, {In::closed}, "", "Bad file descriptor"}),
    [](const testing::TestParamInfo<ReadFailure>& row) { return std::string(row.param.name); });

#ifndef ABCEVAL_EMULATOR
// A pseudo-terminal's controlling side, once the terminal side has closed,
// gives what was written there, then EIO: the rows of the whole triples
// before, then the failure.
TEST(UnreadableInput, PartWayKeepsTheRowsBefore) {
  struct Case {
    std::vector<std::string> arguments;
    std::string typed;
    std::string out;
  };
  const Case cases[] = {
      {{"--batch"}, "1 2 3\n1 2 3\n1 2\n", row_123 + row_123},
      {{}, "1 2\n", prompt},
      // The key wait's read fails: the results stand, the failure is said.
      {{}, "1 2 3\n", prompt + "22.000000\n7.937254\n14.062746\n"},
  };
  for (const Case& c : cases) {
    int controller = -1, terminal = -1;
    struct termios raw {};
    cfmakeraw(&raw);
    ASSERT_EQ(openpty(&controller, &terminal, nullptr, &raw, nullptr), 0);
    write_all(terminal, c.typed.data(), c.typed.size());
    close(terminal);
    const Outcome r = run_fed([](int, pid_t) {}, Out::pipe, c.arguments, {In::given, controller});
    close(controller);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "abceval: cannot read standard input: Input/output error\n");
    EXPECT_EQ(exit_status(r), 2);
  }
}

// A character device that is not a terminal (/dev/null) gets a batch's rows
// in large blocks, as a file does; a terminal gets each as it is made.
TEST(Batch, GoesOutInLargeBlocksToADevice) {
  std::string input;
  for (int i = 0; i != 10'000; ++i) input += "1 2 3\n";
  const Outcome r = run_fed([&](int fd, pid_t) { write_all(fd, input.data(), input.size()); }, Out::dev_null,
                            {"--batch"});
  EXPECT_EQ(exit_status(r), 0);
  ASSERT_GE(r.writes, 0) << "no write count in /proc";
  // 290,000 bytes: 5 blocks of 64 KiB.
  EXPECT_LE(r.writes, 10) << "a write per row";
}
#endif

// A number of 200 million digits is read in constant memory: the run takes
// no more memory than one with a short input.
TEST(LongInput, IsReadInConstantMemory) {
  const Outcome small = run_fed([](int fd, pid_t) { write_all(fd, "9 2 3\n", 6); }, Out::pipe, {}, {.peak = true});
  ASSERT_GT(small.max_rss_kib, 0) << "no peak from " << time_program;
  const Outcome huge = run_fed(
      [](int fd, pid_t) {
        const std::string chunk(1 << 16, '9');
        for (int i = 0; i != 200'000'000 / (1 << 16); ++i) write_all(fd, chunk.data(), chunk.size());
        write_all(fd, chunk.data(), 200'000'000 % (1 << 16));
        write_all(fd, " 2 3\n", 5);
      },
      Out::pipe, {}, {.peak = true});
  EXPECT_EQ(huge.out, prompt + lines("2.000000\n7.937254\n-5.937254\n"));
  EXPECT_EQ(exit_status(huge), 0);
  EXPECT_LT(huge.max_rss_kib, small.max_rss_kib + 1024) << "small run: " << small.max_rss_kib << " KiB";
}

bool has_ended(pid_t pid) {
  siginfo_t info{};
  // WNOWAIT: look without reaping, so the status is still there to collect.
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Waits until the program (any thread of it: under Wine, its own) is blocked
// in a read of the pipe whose writing end is `fed`, with the pipe empty: it
// has taken in all it was fed and waits for more. The bound is for an
// emulator's start, far longer than any wait there should be.
bool wait_until_reading(pid_t pid, int fed) {
  struct stat pipe_st {};
  if (fstat(fed, &pipe_st) != 0) return false;
  const std::string the_pipe = "pipe:[" + std::to_string(pipe_st.st_ino) + "]";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  const std::string proc = "/proc/" + std::to_string(pid);
  while (std::chrono::steady_clock::now() < deadline) {
    int queued = 0;
    if (ioctl(fed, FIONREAD, &queued) == 0 && queued == 0) {
      for (const auto& task : std::filesystem::directory_iterator(proc + "/task")) {
        std::ifstream call(task.path() / "syscall");
        long number = -1;
        std::string fd;
        // read(2) on x86-64, and on i386 for the 32-bit build.
        if (!(call >> number >> fd) || (number != 0 && number != 3)) continue;
        char link[64] = {};
        const std::string path = proc + "/fd/" + std::to_string(std::stol(fd, nullptr, 16));
        if (readlink(path.c_str(), link, sizeof link - 1) > 0 && the_pipe == link) return true;
      }
    }
    std::this_thread::yield();
  }
  return false;
}

// How much the program has written to its standard output file so far.
long output_size(pid_t pid) {
  struct stat st {};
  const std::string out = "/proc/" + std::to_string(pid) + "/fd/1";
  return stat(out.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// The key wait on a pipe reads past what the values took in: the program
// goes on waiting while the pipe is open, and one more byte ends it. A file
// gets the text only then, at the end.
TEST(KeyWait, ReadsOneMoreByteFromAPipe) {
  for (const Out where : {Out::pipe, Out::file}) {
    bool ended_early = true;
    bool reading = false;
    long written_early = -1;
    const Outcome r = run_fed(
        [&](int fd, pid_t pid) {
          write_all(fd, "1 2 3\n", 6);
          reading = wait_until_reading(pid, fd);
          ended_early = has_ended(pid);
          written_early = output_size(pid);
          write_all(fd, "k", 1);
        },
        where);
    EXPECT_TRUE(reading) << "never blocked in a read of the pipe";
    EXPECT_FALSE(ended_early);
    if (where == Out::file) {
      EXPECT_EQ(written_early, 0) << "the file got text before the end";
    }
    EXPECT_EQ(r.out, prompt + lines("22.000000\n7.937254\n14.062746\n"));
    EXPECT_EQ(exit_status(r), 0);
  }
}

}  // namespace
