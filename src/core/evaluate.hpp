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
// kept as the integer it is; s < 2^63.
std::uint64_t round_to_double(std::uint64_t s);

// The integer square root of n and whether it leaves a remainder.
struct Root {
  std::uint64_t floor;  // floor(sqrt(n))
  bool sticky;          // sqrt(n) > floor
};

// The root of n for 2^48 <= n < 2^50, whose floor has exactly 25 bits.
Root root_of(std::uint64_t n);

// The square root of d rounded once to single precision, ties to even, for
// every d below 2^62. It holds in three steps, each checked in its own
// right over all it depends on:
//
// 1. root_of is exact: for 2^48 <= n < 2^50 it gives floor(sqrt(n)) and
//    whether sqrt(n) exceeds it.
// 2. The scaling (scaled_root): n = floor(d * 4^k) lies in [2^48, 2^50),
//    and the sticky bit of the scaling is the OR of every bit it drops, so
//    it is set exactly when d * 4^k is not a whole number. Since
//    floor(sqrt(x)) = floor(sqrt(floor(x))), sqrt(d) * 2^k = floor + f with
//    floor the root of step 1, 0 <= f < 1, and f > 0 exactly when either
//    sticky bit is set.
// 3. round_to_single rounds floor + f, a 25-bit whole number and a fraction
//    known only by whether it is zero, correctly: the rounding depends on
//    nothing else (the class of the dropped bit, the sticky bit, the parity
//    of what is kept, a carry into a new binade).
//
// So the result is sqrt rounded to nearest; and since sqrt increases and a
// rounding to nearest never decreases, the function is monotone in d, which
// is what lets a check at every switch point cover every d between them.
Single rounded_root(std::uint64_t d);

// v * 2^23 as a whole number, for v zero or of magnitude in [1, 2^32): v is
// then a multiple of 2^-23, and the product is below 2^55.
std::int64_t times_2_to_23(Single v);

// The exact difference x - y rounded once to single precision, ties to even;
// x and y are each zero or of magnitude in [1, 2^32), as t1 and t2 are. It
// is (times_2_to_23(x) - times_2_to_23(y)) * 2^-23, the difference exact in
// 64 bits, rounded by round_to_single.
Single rounded_difference(Single x, Single y);

Results evaluate(std::int16_t a, std::int16_t b, std::int16_t c);

}  // namespace abceval
