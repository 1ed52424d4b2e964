// The routines the compiler calls that a 16-bit target has no instruction
// for, and the one of the C library that std::string_view calls: the
// program brings in no C library.
#include <cstddef>
#include <cstdint>

#include "dos/divide.hpp"

extern "C" {

std::uint64_t __udivdi3(std::uint64_t n, std::uint64_t d) { return abceval::dos::divide(n, d).quotient; }

std::uint64_t __umoddi3(std::uint64_t n, std::uint64_t d) { return abceval::dos::divide(n, d).remainder; }

std::size_t strlen(const char* s) {
  std::size_t n = 0;
  while (s[n] != '\0') ++n;
  return n;
}
}
