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

// An option is a request of its own (--help, --version), or a flag that
// shapes another; Request::dialogue stands for none.
struct Option {
  const char* word;
  Request request;
  bool Arguments::*flag;
};

constexpr Option option_words[] = {
    {"--help", Request::help, nullptr},
    {"-h", Request::help, nullptr},
    {"--version", Request::version, nullptr},
    {"--batch", Request::dialogue, &Arguments::batch},
    {"--exact", Request::dialogue, &Arguments::exact},
    {"--keep-going", Request::dialogue, &Arguments::keep_going},
    {"--explain", Request::dialogue, &Arguments::explain},
    {"/?", Request::help, nullptr},  // last: only where /? is the custom
};

// The option the word is, or none.
const Option* option(const char* argument, bool slash_help) {
  for (const Option& o : option_words) {
    if (o.word[0] == '/' && !slash_help) break;
    if (is(argument, o.word)) return &o;
  }
  return nullptr;
}

// The length of an argument that is an optional sign and one or more
// decimal digits, and nothing else; 0 for any other.
ABCEVAL_ONE_COPY std::size_t whole_number_length(const char* argument) {
  std::size_t n = argument[0] == '+' || argument[0] == '-' ? 1 : 0;
  const std::size_t digits = n;
  for (; argument[n] != '\0'; ++n) {
    if (argument[n] < '0' || argument[n] > '9') return 0;
  }
  return n == digits ? 0 : n;
}

}  // namespace

Arguments parse_arguments(int argc, const char* const* argv, bool slash_help) {
  Arguments arguments;
  const auto refuse = [&arguments](Request why, const char* offending) {
    arguments.request = why;
    arguments.offending = offending != nullptr ? offending : "";
    return arguments;
  };
  const bool& batch = arguments.batch;
  int i = 1;
  bool marked = false;
  // The options: words that start with "-" and are no number, and /? where
  // it is the custom, up to a "--" or the first other word.
  for (; i < argc; ++i) {
    const char* const word = argv[i];
    if (is(word, "--")) {
      marked = true;
      ++i;
      break;
    }
    const Option* const o = option(word, slash_help);
    if (o == nullptr && (word[0] != '-' || whole_number_length(word) != 0)) break;
    if (o == nullptr) return refuse(Request::unknown_argument, word);
    if (o->flag == nullptr) {
      if (argc != 2) return refuse(Request::stands_alone, word);
      arguments.request = o->request;
      return arguments;
    }
    bool& flag = arguments.*(o->flag);
    if (flag) return refuse(Request::given_twice, word);
    flag = true;
  }
  // An option, or a "--", after a word that is none: the order is what is
  // wrong. (After a "--" an option's word is only a word, but a second
  // "--" is still out of place.)
  for (int k = i; k < argc; ++k) {
    const bool marker = is(argv[k], "--");
    const bool misplaced = marker ? k != i || marked : !marked && k != i && option(argv[k], slash_help) != nullptr;
    if (!misplaced) continue;
    arguments.preceding = k != i ? argv[k - 1] : "--";
    return refuse(marker ? Request::marker_out_of_place : Request::option_out_of_place, argv[k]);
  }
  const int numbers = argc - i;
  // Words that are all numbers, a count of them other than three: the count
  // is what is wrong, and it is said.
  bool all_numbers = true;
  for (int k = i; k != argc; ++k) all_numbers = all_numbers && whole_number_length(argv[k]) != 0;
  // One word alone that is neither an option nor a number: what was meant
  // is not known.
  if (numbers == 1 && i == 1 && !all_numbers) return refuse(Request::unknown_argument, argv[1]);
  if (batch && numbers != 0) return refuse(Request::batch_with_numbers, nullptr);
  if (arguments.keep_going && !batch) return refuse(Request::keep_going_without_batch, nullptr);
  if (arguments.explain && numbers != 3) return refuse(Request::explain_without_numbers, nullptr);
  if (numbers == 0) {
    arguments.request = batch ? Request::batch : Request::dialogue;
    return arguments;
  }
  if (numbers != 3 && all_numbers) {
    arguments.numbers = numbers;
    return refuse(Request::number_count, nullptr);
  }
  if (numbers != 3) return refuse(Request::wrong_count, nullptr);
  Values& values = arguments.values;
  std::int16_t* const slots[] = {&values.a, &values.b, &values.c};
  for (int k = 0; k != 3; ++k) {
    const char* const argument = argv[i + k];
    const std::size_t length = whole_number_length(argument);
    if (length == 0) return refuse(Request::not_a_number, argument);
    ByteSource digits(argument, length);
    Lines lines = 0;
    const Scan scan = scan_number(digits, lines);
    *slots[k] = scan.value;
    values.written[k] = scan.written;
  }
  values.count = 3;
  arguments.request = Request::values;
  return arguments;
}

namespace {

// The help's pieces. Where /? is the custom, the usage and the options name it.
constexpr std::string_view usage = "usage: abceval [-h | --help | ";
constexpr std::string_view usage_slash = "/? | ";
constexpr std::string_view usage_rest =
    "--version]\n"
    "       abceval [--exact] [--] [A B C]\n"
    "       abceval --explain [--exact] [--] A B C\n"
    "       abceval --batch [--keep-going] [--exact]\n"
    "\n";
constexpr std::string_view description =
    "Reads three whole numbers a, b and c and prints, with six decimals,\n"
    "  t1 = a(b+c) + b(c+a) + c(b+a), in 16-bit arithmetic (so it wraps),\n"
    "  t2 = the root of a^2 b^2 + c^2 + b^2 c^2 + a^2 + c^2 a^2 + b^2 and\n"
    "  t  = t1 - t2, both rounded once to single precision; then waits for a key.\n"
    "A value is an optional + or - and digits, after any blanks and lines; its\n"
    "low 16 bits are kept. Reading stops at anything else; values not read are 0.\n"
    "\n"
    "Given A B C, it prints their three lines without prompt or key wait. --batch\n"
    "reads triples from standard input to its end and writes, for each, on a line,\n"
    "the three values as read, then t1, t2 and t, separated by tabs. There each\n"
    "number is a word of its own (3.5 or 12x is bad input). Typed, it\n"
    "ends with ";
// The same in two lines, for a screen the whole help must fit.
constexpr std::string_view brief_description =
    "Prints t1, t2 and t of three whole numbers a, b and c with six decimals,\n"
    "then waits for a key. A batch typed ends with ";
constexpr std::string_view first_options =
    ".\n"
    "\n"
    "Options come first, each at most once; -- may end them.\n"
    "  -h, --help    show this help and exit\n";
constexpr std::string_view options_slash = "  /?            the same\n";
constexpr std::string_view more_options =
    "  --version     show the version and exit\n"
    "  --batch       evaluate every triple of standard input, one line each\n"
    "  --keep-going  with --batch: say each bad line and go on at the next\n"
    "  --exact       write every value exactly, with all its decimals (at least 6)\n"
    "  --explain     with A B C: then show how each value is reached, step by step\n"
    "\n"
    "Exit status:\n";
constexpr std::string_view manual = "\nThe manual: ";

// The options' last lines, the statuses' lines ("  64  a usage error") and
// the manual's heading, made while compiling: the program holds one text.
constexpr std::size_t closing_length() {
  std::size_t n = more_options.size() + manual.size();
  for (const ExitStatus& status : exit_statuses) n += 6 + status.words.size() + status.with_arguments.size() + 1;
  return n;
}

struct Closing {
  char text[closing_length()];
};

constexpr Closing make_closing() {
  Closing closing{};
  std::size_t n = 0;
  for (const char ch : more_options) closing.text[n++] = ch;
  for (const ExitStatus& status : exit_statuses) {
    // The codes are 0 to 99: two columns, right-aligned.
    const char line[] = {' ',
                         ' ',
                         status.code >= 10 ? static_cast<char>('0' + status.code / 10) : ' ',
                         static_cast<char>('0' + status.code % 10),
                         ' ',
                         ' '};
    for (const char ch : line) closing.text[n++] = ch;
    for (const char ch : status.words) closing.text[n++] = ch;
    for (const char ch : status.with_arguments) closing.text[n++] = ch;
    closing.text[n++] = '\n';
  }
  for (const char ch : manual) closing.text[n++] = ch;
  return closing;
}

constexpr Closing closing = make_closing();

}  // namespace

namespace {

constexpr std::string_view closing_text{closing.text, sizeof closing.text};

}  // namespace

HelpText help_text(bool slash_help, std::string_view end_of_input_keys, std::string_view manual_place, bool brief) {
  const std::string_view none;
  return {{usage, slash_help ? usage_slash : none, usage_rest, brief ? brief_description : description,
           end_of_input_keys, first_options, slash_help ? options_slash : none, closing_text, manual_place, "\n"}};
}

}  // namespace abceval
