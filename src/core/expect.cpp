// Built into checked copies of the core only: the program that ships has no
// error output of its own.
#include "core/expect.hpp"

#include <cstdio>
#include <cstdlib>

namespace abceval {

void broken_precondition(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: precondition broken: %s\n", file, line, condition);
  std::abort();
}

}  // namespace abceval
