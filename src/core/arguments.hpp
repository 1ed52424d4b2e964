// The command line: with no arguments the program holds its dialogue; it
// also answers --help and --version, and /? where that is the custom.
#pragma once

#include <string_view>

namespace abceval {

// A usage error is an argument not understood, or more than one argument.
enum class Request { dialogue, help, version, usage_error, too_many_arguments };

// The exit status of a usage error, as BSD's sysexits names it (EX_USAGE):
// apart from those of the dialogue (0, 1 and 2).
constexpr int usage_status = 64;

struct Arguments {
  Request request = Request::dialogue;
  // For an argument not understood, the argument.
  std::string_view offending;
};

// What the arguments after the program's name ask for. Only one may be
// given; -h is --help, and `slash_help` makes /? the same too.
Arguments parse_arguments(int argc, const char* const* argv, bool slash_help);

// The usage line, and the help that follows it: lines each ending in '\n',
// which the caller writes in the platform's line end. Where the manual is
// is the platform's to add.
std::string_view usage_text(bool slash_help);
std::string_view help_text();

// The answer to --version, without its line end.
std::string_view version_text();

}  // namespace abceval
