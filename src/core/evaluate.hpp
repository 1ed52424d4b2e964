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

// a²b² + c² + b²c² + a² + c²a² + b², exactly: at most 3·2^60 + 3·2^30.
std::uint64_t radicand(std::int16_t a, std::int16_t b, std::int16_t c);

// v in single precision, which holds every 16-bit integer exactly.
Single exact_single(std::int16_t v);

// s rounded to the nearest double (53 significant bits), ties to even, and
// kept as the integer it is; s < 2^63.
std::uint64_t round_to_double(std::uint64_t s);

// The integer square root of n and whether it leaves a remainder.
struct Root {
  std::uint64_t floor;  // floor(sqrt(n))
  Sticky sticky;        // set when sqrt(n) > floor
};

// The root of n for 2^48 <= n < 2^50, whose floor has exactly 25 bits.
// Two ways to it, each checked on its own: the bits one at a time, which
// the 16-bit build and 32-bit ARM take (their 64-bit division is long
// code), and a table and Newton's iteration, which the others take.
Root root_of(std::uint64_t n);
Root root_by_bits(std::uint64_t n);
Root root_by_newton(std::uint64_t n);

// The table's first value for n in [(i + 32) 2^43, (i + 33) 2^43), for the
// check of its bounds; 0 <= i < 96.
std::uint32_t first_root(int i);

// sqrt(d) rounded once to single, ties to even, for d < 2^62. Three steps,
// each checked over all it depends on:
//
// 1. root_of(n) is floor(sqrt(n)) and whether sqrt(n) exceeds it.
// 2. scaled_root: n = floor(d * 4^k) lies in [2^48, 2^50), and its sticky
//    bit is set exactly when d * 4^k is not whole. As floor(sqrt(x)) =
//    floor(sqrt(floor(x))), sqrt(d) * 2^k = floor + f, 0 <= f < 1, with f > 0
//    exactly when the root or the scaling left a remainder.
// 3. round_to_single rounds floor + f correctly: a rounding to nearest sees
//    only the dropped bit, the sticky bit, the parity kept and a carry.
//
// So the result is sqrt(d) rounded to nearest, and monotone in d.
Single rounded_root(std::uint64_t d);

// v * 2^23, whole, for v zero or of magnitude in [1, 2^32): below 2^55.
std::int64_t times_2_to_23(Single v);

// n * 2^-23 rounded once to single, ties to even, for |n| < 2^63.
Single times_2_to_minus_23(std::int64_t n);

// x - y rounded once to single, ties to even, for x and y as times_2_to_23
// takes them: the difference of their scaled values is exact in 64 bits.
Single rounded_difference(Single x, Single y);

Results evaluate(std::int16_t a, std::int16_t b, std::int16_t c);

}  // namespace abceval
