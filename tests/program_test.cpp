// The built program through pipes and files, as scripts use it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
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

enum class Out { pipe, file, dev_full, closed };

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
  long max_rss_kib = 0;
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
                const std::vector<std::string>& arguments = {}) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) std::abort();
  char file_name[] = "/tmp/abceval-out-XXXXXX";
  int file = -1;
  if (where == Out::file) {
    file = mkstemp(file_name);
    if (file < 0) std::abort();
  }
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(err[1], 2);
    switch (where) {
      case Out::pipe:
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
    }
    for (int fd = 3; fd < 64; ++fd) close(fd);
    std::vector<char*> argv;
#ifdef ABCEVAL_EMULATOR
    argv.push_back(const_cast<char*>(ABCEVAL_EMULATOR));
    argv.push_back(const_cast<char*>(program_under_test()));
#else
    argv.push_back(const_cast<char*>("abceval"));
#endif
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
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
  struct rusage usage {};
  while (wait4(pid, &run.status, 0, &usage) < 0 && errno == EINTR) {
  }
  run.max_rss_kib = usage.ru_maxrss;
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

// The command line. The help is one usage line, the text, and where the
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
const std::string manual_line = std::getenv("ABCEVAL_MANUAL_LINE") ? std::getenv("ABCEVAL_MANUAL_LINE")
                                                                    : installed_manual_line;

TEST(Arguments, HelpGoesToStandardOutputWithStatus0) {
  for (const std::string& request : help_requests) {
    for (const Out where : {Out::pipe, Out::file}) {
      const Outcome r = run_with({request}, where);
      EXPECT_TRUE(r.out.starts_with(lines(usage_line + "\n\n"))) << request << ": " << r.out;
      // Every exit status with its words, as the one list of them has them.
      std::string statuses = "Exit status:\n";
      for (const abceval::ExitStatus& status : abceval::exit_statuses) {
        const std::string code = std::to_string(status.code);
        statuses += std::string(4 - code.size(), ' ') + code + "  " + std::string(status.words) + "\n";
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
                         testing::Values(Misuse{{"-H"}, "-H"}, Misuse{{"--HELP"}, "--HELP"}, Misuse{{"--"}, "--"},
                                         // Words that start like an option, or stop short of one.
                                         Misuse{{"--helpme"}, "--helpme"}, Misuse{{"--versions"}, "--versions"},
                                         Misuse{{"/??"}, "/??"}, Misuse{{"--hel"}, "--hel"}, Misuse{{"--ver"}, "--ver"},
                                         Misuse{{"-hv"}, "-hv"}, Misuse{{""}, ""}, Misuse{{"1"}, "1"}));

// More than one argument: the mistake is the count, whatever the words.
TEST(UsageErrors, MoreThanOneArgumentIsTooMany) {
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"--help", "--version"}, {"--help", "x"}, {"x", "--help"}, {"-h", "-h"}, {"1", "2", "3"}}) {
    const Outcome r = run_with(arguments);
    EXPECT_EQ(r.out, "") << arguments[0] << ' ' << arguments[1];
    EXPECT_EQ(r.err, lines("abceval: too many arguments (abceval --help tells the usage)\n"));
    EXPECT_EQ(exit_status(r), 64);
  }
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

// A number of 200 million digits is read in constant memory: the run takes
// no more memory than one with a short input.
TEST(LongInput, IsReadInConstantMemory) {
  const Outcome small = run("9 2 3\n");
  const Outcome huge = run_fed([](int fd, pid_t) {
    const std::string chunk(1 << 16, '9');
    for (int i = 0; i != 200'000'000 / (1 << 16); ++i) write_all(fd, chunk.data(), chunk.size());
    write_all(fd, chunk.data(), 200'000'000 % (1 << 16));
    write_all(fd, " 2 3\n", 5);
  });
  EXPECT_EQ(huge.out, prompt + lines("2.000000\n7.937254\n-5.937254\n"));
  EXPECT_EQ(exit_status(huge), 0);
  EXPECT_LT(huge.max_rss_kib, small.max_rss_kib + 1024) << "small run: " << small.max_rss_kib << " KiB";
}

bool has_ended(pid_t pid) {
  siginfo_t info{};
  // WNOWAIT: look without reaping, so the status is still there to collect.
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Long enough for the program to take in a line and block on its next read;
// under an emulator, long enough for it to start as well.
void let_it_settle() {
#ifdef ABCEVAL_EMULATOR
  sleep(6);
#else
  usleep(300'000);
#endif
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
    long written_early = -1;
    const Outcome r = run_fed(
        [&](int fd, pid_t pid) {
          write_all(fd, "1 2 3\n", 6);
          let_it_settle();
          ended_early = has_ended(pid);
          written_early = output_size(pid);
          write_all(fd, "k", 1);
        },
        where);
    EXPECT_FALSE(ended_early);
    if (where == Out::file) {
      EXPECT_EQ(written_early, 0) << "the file got text before the end";
    }
    EXPECT_EQ(r.out, prompt + lines("22.000000\n7.937254\n14.062746\n"));
    EXPECT_EQ(exit_status(r), 0);
  }
}

}  // namespace
