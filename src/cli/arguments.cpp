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

bool is_option(const char* argument, bool slash_help) {
  return is_help(argument, slash_help) || is(argument, "--version") || is(argument, "--batch");
}

std::size_t length(const char* text) {
  std::size_t n = 0;
  while (text[n] != '\0') ++n;
  return n;
}

// An optional sign and one or more decimal digits, and nothing else.
bool is_whole_number(const char* argument) {
  if (*argument == '+' || *argument == '-') ++argument;
  if (*argument == '\0') return false;
  for (; *argument != '\0'; ++argument) {
    if (*argument < '0' || *argument > '9') return false;
  }
  return true;
}

}  // namespace

Arguments parse_arguments(int argc, const char* const* argv, bool slash_help) {
  if (argc <= 1) return {};
  const char* const first = argv[1];
  if (argc == 2) {
    if (is_help(first, slash_help)) return {Request::help, {}, {}};
    if (is(first, "--version")) return {Request::version, {}, {}};
    if (is(first, "--batch")) return {Request::batch, {}, {}};
    if (!is(first, "--")) return {Request::unknown_argument, first, {}};
  }
  // Three numbers, after a "--" or not; an option among them is the count's
  // mistake, not the number's.
  const bool marked = is(first, "--");
  const int given = marked ? 2 : 1;
  if (argc - given != 3) return {Request::wrong_count, {}, {}};
  for (int i = given; i != argc; ++i) {
    if (!marked && is_option(argv[i], slash_help)) return {Request::wrong_count, {}, {}};
  }
  Arguments arguments{Request::values, {}, {}};
  std::int16_t* const slots[] = {&arguments.values.a, &arguments.values.b, &arguments.values.c};
  for (int i = 0; i != 3; ++i) {
    const char* const argument = argv[given + i];
    if (!is_whole_number(argument)) return {Request::not_a_number, argument, {}};
    ByteSource digits(argument, length(argument));
    std::uint32_t lines = 0;
    *slots[i] = scan_number(digits, lines).value;
  }
  arguments.values.count = 3;
  return arguments;
}

namespace {

constexpr std::string_view usage_posix =
    "usage: abceval [-h | --help | --version | --batch]\n"
    "       abceval [--] A B C\n";
constexpr std::string_view usage_slash =
    "usage: abceval [-h | --help | /? | --version | --batch]\n"
    "       abceval [--] A B C\n";
constexpr std::string_view body =
    "\n"
    "Reads three whole numbers a, b and c and prints, with six decimals,\n"
    "  t1 = a(b+c) + b(c+a) + c(b+a), in 16-bit arithmetic (so it wraps),\n"
    "  t2 = the root of a^2 b^2 + c^2 + b^2 c^2 + a^2 + c^2 a^2 + b^2 and\n"
    "  t  = t1 - t2, both rounded once to single precision; then waits for a key.\n"
    "A value is an optional + or - and digits, after any blanks and lines; its\n"
    "low 16 bits are kept. Reading stops at anything else; values not read are 0.\n"
    "\n"
    "Given A B C, it prints their three lines, with no prompt and no key wait.\n"
    "With --batch, it reads triples from standard input until the input ends, and\n"
    "writes one line for each: t1, t2 and t, separated by tabs. Typed at a\n"
    "terminal, a batch ends with ";
constexpr std::string_view options_posix =
    ".\n"
    "\n"
    "  -h, --help  show this help and exit\n"
    "  --version   show the version and exit\n"
    "  --batch     evaluate every triple of standard input, one line each\n";
constexpr std::string_view options_slash =
    ".\n"
    "\n"
    "  -h, --help, /?  show this help and exit\n"
    "  --version       show the version and exit\n"
    "  --batch         evaluate every triple of standard input, one line each\n";

// The statuses' lines, "  64  a usage error", made while compiling: the
// program holds them as one text.
constexpr std::string_view heading = "\nExit status:\n";
constexpr std::size_t statuses_length() {
  std::size_t n = heading.size();
  for (const ExitStatus& status : exit_statuses) n += 6 + status.words.size() + status.with_arguments.size() + 1;
  return n;
}

struct Statuses {
  char text[statuses_length()];
};

constexpr Statuses make_statuses() {
  Statuses statuses{};
  std::size_t n = 0;
  for (const char ch : heading) statuses.text[n++] = ch;
  for (const ExitStatus& status : exit_statuses) {
    // The codes are 0 to 99: two columns, right-aligned.
    const char line[] = {' ',
                         ' ',
                         status.code >= 10 ? static_cast<char>('0' + status.code / 10) : ' ',
                         static_cast<char>('0' + status.code % 10),
                         ' ',
                         ' '};
    for (const char ch : line) statuses.text[n++] = ch;
    for (const char ch : status.words) statuses.text[n++] = ch;
    for (const char ch : status.with_arguments) statuses.text[n++] = ch;
    statuses.text[n++] = '\n';
  }
  return statuses;
}

constexpr Statuses statuses = make_statuses();

}  // namespace

std::string_view usage_text(bool slash_help) { return slash_help ? usage_slash : usage_posix; }

std::string_view help_text() { return body; }

std::string_view options_text(bool slash_help) { return slash_help ? options_slash : options_posix; }

std::string_view statuses_text() { return {statuses.text, sizeof statuses.text}; }

}  // namespace abceval
