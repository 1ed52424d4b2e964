// The routines the compiler calls that a 16-bit target has no instruction
// for, and the three of the C library that std::string_view calls: the
// program brings in no C library.
#include <cstddef>
#include <cstdint>

#include "divide.hpp"

extern "C" {

std::uint64_t __udivdi3(std::uint64_t n, std::uint64_t d) { return abceval::dos::divide(n, d).quotient; }

std::uint64_t __umoddi3(std::uint64_t n, std::uint64_t d) { return abceval::dos::divide(n, d).remainder; }

std::size_t strlen(const char* s) {
  std::size_t n = 0;
  while (s[n] != '\0') ++n;
  return n;
}

int memcmp(const void* a, const void* b, std::size_t n) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  for (std::size_t i = 0; i != n; ++i) {
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  }
  return 0;
}

void* memchr(const void* s, int c, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(s);
  for (std::size_t i = 0; i != n; ++i) {
    if (p[i] == static_cast<unsigned char>(c)) return const_cast<unsigned char*>(p + i);
  }
  return nullptr;
}
}
