// Checks that share no code with the program: each states what a result
// must satisfy instead of computing it the program's way.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "core/single.hpp"

namespace reference {

inline std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// The program's single-precision values are bit patterns; the checks here
// read them as the float they are.
inline float as_float(abceval::Single v) { return std::bit_cast<float>(v.bits); }
inline abceval::Single single(float v) { return {bits(v)}; }

inline std::string hex(float v) {
  char text[64];
  std::snprintf(text, sizeof text, "%a (0x%08x)", static_cast<double>(v), static_cast<unsigned>(bits(v)));
  return text;
}

inline std::string hex(abceval::Single v) { return hex(as_float(v)); }

// v rounded to double. A value kept in an x87 register has a 64-bit
// significand, and a cast need not round it there; a store to memory does.
inline double as_double(double v) {
  const volatile double stored = v;
  return stored;
}

// s converted to double by the processor and back: the rounding of an
// integer to the nearest double, ties to even, for s < 2^63.
inline std::uint64_t hardware_double(std::uint64_t s) {
  return static_cast<std::uint64_t>(as_double(static_cast<double>(s)));
}

// v rounded to single precision, for the same reason through memory.
inline float as_single(float v) {
  const volatile float stored = v;
  return stored;
}

// The radicand by another formula than the program's: (a²+1)(b²+1)(c²+1) is
// a²b²c² + (the radicand) + 1. Unsigned 64-bit arithmetic is exact modulo
// 2^64, and the radicand is below 2^62, so the products that wrap still give
// it exactly, on 32-bit processors too.
inline std::uint64_t radicand(int a, int b, int c) {
  const auto square = [](int v) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(v) * v); };
  const std::uint64_t a2 = square(a), b2 = square(b), c2 = square(c);
  return (a2 + 1) * (b2 + 1) * (c2 + 1) - a2 * b2 * c2 - 1;
}

// The radicand as the shortcut sums it, in the processor's doubles: each
// product of two exact squares rounded to double, then added in the
// program's order, a rounding at each addition; a whole number below 2^62.
inline std::uint64_t radicand_summed_in_double(int a, int b, int c) {
  const double a2 = static_cast<double>(a) * a, b2 = static_cast<double>(b) * b, c2 = static_cast<double>(c) * c;
  double sum = as_double(a2 * b2);
  for (const double term : {c2, as_double(b2 * c2), a2, as_double(c2 * a2), b2}) sum = as_double(sum + term);
  return static_cast<std::uint64_t>(sum);
}

// The radicand rounded to double by the processor: D, the number whose root
// t2 is.
inline std::uint64_t rounded_radicand(int a, int b, int c) { return hardware_double(radicand(a, b, c)); }

// floor(sqrt(d)) for d < 2^62: the processor's root of d in double, then
// moved a step at a time to where its square and the next one's hold d
// (each square below 2^62 + 2^32, in 64 bits).
inline std::uint64_t whole_root(std::uint64_t d) {
  auto r = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(d)));
  while (r * r > d) --r;
  while ((r + 1) * (r + 1) <= d) ++r;
  return r;
}

// An unsigned 128-bit number, with just what the root check needs: 32-bit
// processors have no such integer type.
struct Wide {
  std::uint64_t hi = 0;
  std::uint64_t lo = 0;

  // This times 2^n, for 0 <= n < 128; the caller keeps it below 2^128.
  Wide shifted(int n) const {
    if (n == 0) return *this;
    if (n >= 64) return {lo << (n - 64), 0};
    return {hi << n | lo >> (64 - n), lo << n};
  }
  friend auto operator<=>(const Wide&, const Wide&) = default;
};

// The sign of d - (q * 2^e)^2, exactly, for q < 2^26 and -26 <= e <= 10:
// whichever side would not be whole is scaled up instead, and both stay
// below 2^128.
inline int compare_with_square(std::uint64_t d, std::uint64_t q, int e) {
  Wide lhs{0, d};
  Wide rhs{0, q * q};
  if (e >= 0) {
    rhs = rhs.shifted(2 * e);
  } else {
    lhs = lhs.shifted(-2 * e);
  }
  return lhs < rhs ? -1 : lhs == rhs ? 0 : 1;
}

// True when f is sqrt(d) rounded to the nearest float, ties to even, for
// d < 2^63: f brackets the root between the half-steps around it, compared
// exactly in 128-bit integers.
inline bool is_rounded_root(std::uint64_t d, float f) {
  const std::uint32_t u = bits(f);
  if (d == 0) return u == 0;
  const unsigned field = (u >> 23) & 0xFFu;
  if ((u >> 31) != 0 || field == 0 || field == 0xFF) return false;
  const std::uint64_t q = (u & 0x7F'FFFFu) | 0x80'0000u;
  const int e = static_cast<int>(field) - 150;  // f = q * 2^e
  // sqrt(d) < 2^32 and f >= 1 when d >= 1: a float outside [1, 2^33) is
  // wrong, and inside it the comparisons below stay in their range.
  if (e < -23 || e > 9) return false;
  // In units of 2^(e-2): the upper half-step is 4q + 2; the lower one is
  // 4q - 2, or 4q - 1 when f is a power of two and the step below is half.
  const std::uint64_t hi = 4 * q + 2;
  const std::uint64_t lo = q == 0x80'0000u ? 4 * q - 1 : 4 * q - 2;
  const int to_lo = compare_with_square(d, lo, e - 2);
  const int to_hi = compare_with_square(d, hi, e - 2);
  const bool even = (q & 1) == 0;
  const bool above_lo = to_lo > 0 || (to_lo == 0 && even);
  const bool below_hi = to_hi < 0 || (to_hi == 0 && even);
  return above_lo && below_hi;
}

// x - y rounded once to the nearest float, ties to even, for floats whose
// exact difference fits a double (true of any two multiples of 2^-23 below
// 2^32). The double subtraction is then exact, and the C conversion to float
// rounds to nearest under the default rounding mode.
inline float rounded_difference(float x, float y) {
  const double exact = static_cast<double>(x) - static_cast<double>(y);
  return static_cast<float>(exact);
}

}  // namespace reference
