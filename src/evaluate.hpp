// t1, t2 and t from a, b and c: pure arithmetic, exact to the bit on any
// platform, whatever the width of long double or the rounding mode.
#pragma once

#include <cstdint>

namespace abceval {

struct Results {
  float t1;
  float t2;
  float t;
};

// (b+c)a + (c+a)b + (b+a)c with every sum and product kept to 16 bits.
std::int16_t wrapped_sum(std::int16_t a, std::int16_t b, std::int16_t c);

// a²b² + c² + b²c² + a² + c²a² + b², exactly: below 2^62.
std::uint64_t radicand(std::int16_t a, std::int16_t b, std::int16_t c);

// s rounded to the nearest double (53 significant bits), ties to even, and
// kept as the integer it is.
std::uint64_t round_to_double(std::uint64_t s);

// The square root of d rounded once to single precision, ties to even.
float rounded_root(std::uint64_t d);

// The exact difference x - y rounded once to single precision, ties to even;
// x and y are each zero or of magnitude in [1, 2^32), as t1 and t2 are.
float rounded_difference(float x, float y);

Results evaluate(std::int16_t a, std::int16_t b, std::int16_t c);

}  // namespace abceval
