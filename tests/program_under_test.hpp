// The program the tests of the built program run: the build's own, or,
// with ABCEVAL_PROGRAM set in the environment, another copy of it, such as
// the program unpacked from a download.
#pragma once

#include <cstdlib>

inline const char* program_under_test() {
  const char* given = std::getenv("ABCEVAL_PROGRAM");
  return given != nullptr && *given != '\0' ? given : ABCEVAL_PROGRAM;
}
