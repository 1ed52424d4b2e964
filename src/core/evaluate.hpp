// t1, t2 and t from a, b and c: pure integer arithmetic, exact to the bit
// on any platform, with or without a floating-point unit.
#pragma once

#include <cstdint>

#include "core/single.hpp"

namespace abceval {

struct Results {
  Single t1;
  Single t2;
  Single t;
};

// (b+c)a + (c+a)b + (b+a)c with every sum and product kept to 16 bits.
std::int16_t wrapped_sum(std::int16_t a, std::int16_t b, std::int16_t c);

// a²b² + c² + b²c² + a² + c²a² + b², exactly: below 2^62.
std::uint64_t radicand(std::int16_t a, std::int16_t b, std::int16_t c);

// v in single precision, which holds every 16-bit integer exactly.
Single exact_single(std::int16_t v);

// s rounded to the nearest double (53 significant bits), ties to even, and
// kept as the integer it is.
std::uint64_t round_to_double(std::uint64_t s);

// The square root of d rounded once to single precision, ties to even. The
// integer root and its remainder settle the rounding exactly, so the result
// is a rounding to nearest (non-decreasing) of sqrt (increasing): the function
// is monotone in d, and right for every d when right at each switch point.
Single rounded_root(std::uint64_t d);

// The exact difference x - y rounded once to single precision, ties to even;
// x and y are each zero or of magnitude in [1, 2^32), as t1 and t2 are.
Single rounded_difference(Single x, Single y);

Results evaluate(std::int16_t a, std::int16_t b, std::int16_t c);

}  // namespace abceval
