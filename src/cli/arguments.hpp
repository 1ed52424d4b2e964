// The command line: with no arguments the program holds its dialogue; it
// also answers --help and --version, and /? where that is the custom.
#pragma once

#include <string_view>

#include "cli/statuses.hpp"

namespace abceval {

// A usage error is an argument not understood, or more than one argument.
enum class Request { dialogue, help, version, usage_error, too_many_arguments };

struct Arguments {
  Request request = Request::dialogue;
  // For an argument not understood, the argument.
  std::string_view offending;
};

// What the arguments after the program's name ask for. Only one may be
// given; -h is --help, and `slash_help` makes /? the same too.
Arguments parse_arguments(int argc, const char* const* argv, bool slash_help);

// The usage line, and the help that follows it, the exit statuses last:
// lines each ending in '\n', which the caller writes in the platform's line
// end. Where the manual is is the platform's to add.
std::string_view usage_text(bool slash_help);
std::string_view help_text();

}  // namespace abceval
