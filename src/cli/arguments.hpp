// The command line: with no arguments the program holds its dialogue; with
// three numbers it evaluates them; --batch evaluates every triple of
// standard input; it also answers --help and --version, and /? where that
// is the custom.
#pragma once

#include <string_view>

#include "cli/statuses.hpp"
#include "core/read_values.hpp"

namespace abceval {

enum class Request {
  dialogue,
  values,  // three numbers, in `values`
  batch,
  help,
  version,
  unknown_argument,  // one argument, not an option: `offending`
  not_a_number,      // three, of which `offending` is the first not a whole number
  wrong_count,       // any other count, or an option among others
};

struct Arguments {
  Request request = Request::dialogue;
  std::string_view offending;
  Values values;
};

// What the arguments after the program's name ask for: none, one option,
// or three whole numbers (after an optional "--"), each an optional sign and
// decimal digits, read as typed numbers are. -h is --help, and `slash_help`
// makes /? the same too.
Arguments parse_arguments(int argc, const char* const* argv, bool slash_help);

// The help, in pieces: lines each ending in '\n', which the caller writes
// in the platform's line end, with the platform's keys that end the input
// at a terminal after the third piece and where the manual is after the last.
struct Help {
  std::string_view pieces[6];
};

const Help& help(bool slash_help);

}  // namespace abceval
