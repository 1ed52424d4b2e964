#include "cli/arguments.hpp"

namespace abceval {

namespace {

// The argument is exactly the word: compared byte by byte, which is smaller
// code than a string_view's length and comparison on a 16-bit processor.
bool is(const char* argument, const char* word) {
  while (*argument == *word && *word != '\0') {
    ++argument;
    ++word;
  }
  return *argument == *word;
}

bool is_help(const char* argument, bool slash_help) {
  return is(argument, "--help") || is(argument, "-h") || (slash_help && is(argument, "/?"));
}

}  // namespace

Arguments parse_arguments(int argc, const char* const* argv, bool slash_help) {
  if (argc <= 1) return {};
  // Each request stands alone: a second argument is one too many, whatever
  // the first.
  if (argc > 2) return {Request::too_many_arguments, {}};
  const char* const first = argv[1];
  if (is_help(first, slash_help)) return {Request::help, {}};
  if (is(first, "--version")) return {Request::version, {}};
  return {Request::usage_error, first};
}

namespace {

constexpr std::string_view usage_posix = "usage: abceval [-h | --help | --version]\n";
constexpr std::string_view usage_slash = "usage: abceval [-h | --help | /? | --version]\n";
constexpr std::string_view body =
    "\n"
    "Reads three whole numbers a, b and c and prints, with six decimals,\n"
    "  t1 = a(b+c) + b(c+a) + c(b+a), in 16-bit arithmetic (so it wraps),\n"
    "  t2 = the root of a^2 b^2 + c^2 + b^2 c^2 + a^2 + c^2 a^2 + b^2 and\n"
    "  t  = t1 - t2, both rounded once to single precision; then waits for a key.\n"
    "A value is an optional + or - and digits, after any blanks and lines; its\n"
    "low 16 bits are kept. Reading stops at anything else; values not read are 0.\n"
    "\n"
    "  -h, --help  show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Exit status:\n";

// The help with the statuses' lines, "  64  a usage error", made while
// compiling: the program holds it as one text.
constexpr std::size_t help_length() {
  std::size_t n = body.size();
  for (const ExitStatus& status : exit_statuses) n += 6 + status.words.size() + 1;
  return n;
}

struct Help {
  char text[help_length()];
};

constexpr Help make_help() {
  Help help{};
  std::size_t n = 0;
  for (const char ch : body) help.text[n++] = ch;
  for (const ExitStatus& status : exit_statuses) {
    // The codes are 0 to 99: two columns, right-aligned.
    const char line[] = {' ', ' ', status.code >= 10 ? static_cast<char>('0' + status.code / 10) : ' ',
                         static_cast<char>('0' + status.code % 10), ' ', ' '};
    for (const char ch : line) help.text[n++] = ch;
    for (const char ch : status.words) help.text[n++] = ch;
    help.text[n++] = '\n';
  }
  return help;
}

constexpr Help help = make_help();

}  // namespace

std::string_view usage_text(bool slash_help) { return slash_help ? usage_slash : usage_posix; }

std::string_view help_text() { return {help.text, sizeof help.text}; }

}  // namespace abceval
