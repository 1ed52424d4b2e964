/*
 * Turns the command line into one request, and supplies the fixed texts for usage, help and
 * version. Parsing looks at no more than the first two arguments and prints nothing; a refused
 * word is handed back with the usage error. The same slash_help value should go to the parser and
 * to usage_text, so that /? is listed exactly where it is accepted.
 */
#include "arguments.hpp"

namespace abceval {

Arguments parse_arguments(int argc, const char* const* argv, bool slash_help) {
  // Must come before argv[1] is viewed: with no argument that pointer is null or absent.
  if (argc <= 1) return {};
  const std::string_view first = argv[1];
  if (argc > 2) {
    // Each request stands alone: the second argument is one too many.
    const bool known = first == "--help" || first == "--version" || (slash_help && first == "/?");
    // "--help x" blames x, but "x --help" blames x too, as the first word is already unknown.
    return {Request::usage_error, known ? std::string_view(argv[2]) : first};
  }
  if (first == "--help" || (slash_help && first == "/?")) return {Request::help, {}};
  if (first == "--version") return {Request::version, {}};
  return {Request::usage_error, first};
}

namespace {

constexpr std::string_view usage_posix = "usage: abceval [--help | --version]\n";
constexpr std::string_view usage_slash = "usage: abceval [--help | /? | --version]\n";
// Starts with a blank line and has no usage line, so it can follow either one.
constexpr std::string_view body =
    "\n"
    "Asks for three whole numbers a, b and c and prints three results in fixed\n"
    "point with six decimals, then waits for one key:\n"
    "  t1 = a(b+c) + b(c+a) + c(b+a), in 16-bit arithmetic, so it wraps around;\n"
    "  t2 = the square root of a^2 b^2 + c^2 + b^2 c^2 + a^2 + c^2 a^2 + b^2,\n"
    "       rounded once to single precision;\n"
    "  t  = t1 - t2, rounded once to single precision.\n"
    "\n"
    "The values are read from standard input, across blanks and lines: each an\n"
    "optional + or - directly followed by decimal digits, of which the low\n"
    "16 bits are kept. Reading stops at anything else; values not read are 0.\n"
    "\n"
    "Exit status: 0 when three values were read, 1 when fewer were, 2 when\n"
    "standard output could not be written, 64 for a usage error.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

}  // namespace

std::string_view usage_text(bool slash_help) { return slash_help ? usage_slash : usage_posix; }

std::string_view help_text() { return body; }

// Joined while compiling, so ABCEVAL_VERSION must be a string literal; unlike the other texts, no
// newline is added here.
std::string_view version_text() { return "abceval " ABCEVAL_VERSION; }

}  // namespace abceval
