// The routines the compiler calls that a 16-bit target has no instruction
// for, and the two of the C library that the program and std::string_view
// call: the program brings in no C library.
#include <cstddef>
#include <cstdint>

#include "dos/divide.hpp"

extern "C" {

std::uint64_t __udivdi3(std::uint64_t n, std::uint64_t d) { return abceval::dos::divide(n, d).quotient; }

std::uint64_t __umoddi3(std::uint64_t n, std::uint64_t d) { return abceval::dos::divide(n, d).remainder; }

// One string move: ES is DS in a .com, and every offset is below 64 KiB.
void* memcpy(void* to, const void* from, std::size_t n) {
  void* d = to;
  asm volatile("rep movsb" : "+D"(d), "+S"(from), "+c"(n) : : "memory");
  return to;
}

std::size_t strlen(const char* s) {
  std::size_t n = 0;
  while (s[n] != '\0') ++n;
  return n;
}
}
