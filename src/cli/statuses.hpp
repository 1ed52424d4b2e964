// The exit statuses and their words: the help prints these, and the
// manuals, the README and the page's status line are checked against them.
#pragma once

#include <string_view>

namespace abceval {

struct ExitStatus {
  int code;
  std::string_view words;
  std::string_view with_arguments;  // what follows them where there is a command line
};

// A usage error's status is BSD's EX_USAGE, apart from the dialogue's own.
inline constexpr ExitStatus exit_statuses[] = {
    {0, "the values were read and all output was written", ""},
    {1, "fewer than three values were read", ", or a batch met bad input"},
    {2, "standard input could not be read or standard output could not be written", ""},
    {64, "a usage error", ""},
};

inline constexpr int read_all_status = 0;
inline constexpr int read_fewer_status = 1;
inline constexpr int io_failed_status = 2;
inline constexpr int usage_status = 64;

}  // namespace abceval
