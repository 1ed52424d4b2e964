#include "core/evaluate.hpp"

#include <bit>
#include <climits>

#include "core/expect.hpp"
#include "core/float_parts.hpp"
#include "core/int16.hpp"
#include "core/round_shift.hpp"
#include "core/scaled_root.hpp"

namespace abceval {

std::int16_t wrapped_sum(std::int16_t a, std::int16_t b, std::int16_t c) {
  // Unsigned 32-bit arithmetic wraps, and its low 16 bits are those of the
  // 16-bit result. (uint16_t would promote to int, whose products overflow.)
  const auto ua = static_cast<std::uint32_t>(static_cast<std::uint16_t>(a));
  const auto ub = static_cast<std::uint32_t>(static_cast<std::uint16_t>(b));
  const auto uc = static_cast<std::uint32_t>(static_cast<std::uint16_t>(c));
  return low16((ub + uc) * ua + (uc + ua) * ub + (ub + ua) * uc);
}

std::uint64_t radicand(std::int16_t a, std::int16_t b, std::int16_t c) {
  // a * a is at most 2^30, computed in int.
  static_assert(INT_MAX >= 0x4000'0000, "the squares need an int of 32 bits");
  const auto a2 = static_cast<std::uint64_t>(a * a);
  const auto b2 = static_cast<std::uint64_t>(b * b);
  const auto c2 = static_cast<std::uint64_t>(c * c);
  // Each product of two squares is at most 2^60; the sum is below 2^62.
  return a2 * b2 + c2 + b2 * c2 + a2 + c2 * a2 + b2;
}

std::uint64_t round_to_double(std::uint64_t s) {
  const auto width = static_cast<int>(std::bit_width(s));
  ABCEVAL_EXPECT(width <= 63);
  if (width <= 53) return s;
  const int drop = width - 53;
  // s < 2^63: a carry into a new top bit stays below 2^64.
  return round_shift(s, drop, Sticky::clear) << drop;
}

Single exact_single(std::int16_t v) {
  // |v| <= 2^15 fits the 24-bit significand.
  const auto magnitude = static_cast<std::uint64_t>(v < 0 ? -v : v);
  return round_to_single(v < 0 ? Sign::negative : Sign::positive, magnitude, 0, Sticky::clear);
}

// Digit by digit, as by hand: n's 50 bits taken two at a time from the top.
// With P the number that the pairs taken so far make, the state is root =
// floor(sqrt(P)) and rest = P - root^2, so 0 <= rest <= 2 root; a pair
// taken makes P' = 4P + pair, and the root's next bit is set where P' is at
// least (2 root + 1)^2, that is where 4 rest + pair >= 4 root + 1. After j
// pairs root < 2^j, so every value stays below 2^28: 32-bit arithmetic
// takes it whole, with no multiplication or division, which the 16-bit
// build and 32-bit ARM take in many steps, and no branch on the data.
Root root_by_bits(std::uint64_t n) {
  ABCEVAL_EXPECT(n >= std::uint64_t{1} << 48 && n < std::uint64_t{1} << 50);
  // The 25 pairs: 16 in the first word, 9 at the top of the second.
  const std::uint32_t words[2] = {static_cast<std::uint32_t>(n >> 18), static_cast<std::uint32_t>(n << 14)};
  std::uint32_t root = 0;
  std::uint32_t rest = 0;
  for (int w = 0; w != 2; ++w) {
    std::uint32_t word = words[w];
    for (int pairs = w == 0 ? 16 : 9; pairs != 0; --pairs) {
      rest = rest << 2 | word >> 30;
      word <<= 2;
      const std::uint32_t trial = root << 2 | 1;  // (2 root + 1)^2 - (2 root)^2
      // Both below 2^28: the difference has its top bit set exactly where
      // rest < trial, and then `below` is all ones.
      const std::uint32_t difference = rest - trial;
      const std::uint32_t below = 0 - (difference >> 31);
      rest = difference + (trial & below);
      root = (root << 1) + 1 + below;
    }
  }
  // root = floor(sqrt(n)), rest = n - root^2
  return {root, rest != 0 ? Sticky::set : Sticky::clear};
}

namespace {

// ceil(sqrt(x)) for x < 2^52, one bit at a time, while compiling.
constexpr std::uint64_t ceiling_root(std::uint64_t x) {
  std::uint64_t r = 0;
  for (std::uint64_t bit = std::uint64_t{1} << 26; bit != 0; bit >>= 1) {
    if ((r + bit) * (r + bit) <= x) r += bit;
  }
  return r * r == x ? r : r + 1;
}

// For n in [i 2^43, (i + 1) 2^43), i from 32 to 127: the root of the
// interval's end, rounded up, so that y0 >= sqrt(n) within it.
struct FirstRoots {
  std::uint32_t y[96];
};

constexpr FirstRoots make_first_roots() {
  FirstRoots t{};
  for (std::uint64_t i = 0; i != 96; ++i) t.y[i] = static_cast<std::uint32_t>(ceiling_root((i + 33) << 43));
  return t;
}

constexpr FirstRoots first_roots = make_first_roots();

}  // namespace

// A first value from a table, two steps of Newton's iteration in integers,
// and one correction. With r = sqrt(n) and s = floor(r):
//
// 1. Every step y -> floor((y + floor(n / y)) / 2) gives at least s, from
//    any y >= 1: it is floor((y + n/y) / 2), and (y + n/y) / 2 >= r.
// 2. y0 = r (1 + e0) with 0 <= e0 < sqrt(33/32) - 1 + 2^-24 < 0.0156: the
//    table rounds up the root of its interval's end, and the intervals
//    reach from i 2^43 to (i + 1) 2^43 with i >= 32.
// 3. Above r, (y + n/y) / 2 = r (1 + e^2 / (2 (1 + e))) < r (1 + e^2 / 2)
//    grows with y: so y1 < r (1 + 1.22e-4), or y1 = s when it falls below r;
//    and then y2 < r + 2^25 (1.22e-4)^2 / 2 < r + 0.25, or y2 <= s + 1 from
//    y1 = s, as n / s < (s + 1)^2 / s = s + 2 + 1/s. So s <= y2 <= s + 1.
// 4. y2 - 1 is s exactly when y2^2 > n; y2 <= 2^25, so y2^2 fits.
//
// The checks: the table against both of its bounds, and the root at every
// square, beside it, and at the end of every run of one floor (steps_test).
Root root_by_newton(std::uint64_t n) {
  ABCEVAL_EXPECT(n >= std::uint64_t{1} << 48 && n < std::uint64_t{1} << 50);
  const std::uint64_t y0 = first_roots.y[(n >> 43) - 32];
  const std::uint64_t y1 = (y0 + n / y0) >> 1;
  const std::uint64_t y2 = (y1 + n / y1) >> 1;
  const std::uint64_t s = y2 - static_cast<std::uint64_t>(y2 * y2 > n);
  return {s, s * s != n ? Sticky::set : Sticky::clear};
}

std::uint32_t first_root(int i) { return first_roots.y[i]; }

Root root_of(std::uint64_t n) {
#if defined(ABCEVAL_ROOT_BY_BITS)
  return root_by_bits(n);
#else
  return root_by_newton(n);
#endif
}

Single rounded_root(std::uint64_t d) {
  if (d == 0) return {0};
  return rounded(scaled_root(d));
}

std::int64_t times_2_to_23(Single v) {
  const FloatParts p = float_parts(v);
  if (p.m == 0) return 0;
  // v * 2^23 = m * 2^(e + 23), with 0 <= e + 23 <= 31 for 1 <= |v| < 2^32.
  ABCEVAL_EXPECT(p.e >= -23 && p.e <= 8);
  const auto magnitude = static_cast<std::int64_t>(p.m << (p.e + 23));
  return p.negative ? -magnitude : magnitude;
}

Single times_2_to_minus_23(std::int64_t n) {
  const std::uint64_t magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  return round_to_single(n < 0 ? Sign::negative : Sign::positive, magnitude, -23, Sticky::clear);
}

Single rounded_difference(Single x, Single y) {
  // Each side is below 2^55 in magnitude: the difference is exact.
  return times_2_to_minus_23(times_2_to_23(x) - times_2_to_23(y));
}

Results evaluate(std::int16_t a, std::int16_t b, std::int16_t c) {
  const Single t1 = exact_single(wrapped_sum(a, b, c));
  const Single t2 = rounded_root(round_to_double(radicand(a, b, c)));
  return {t1, t2, rounded_difference(t1, t2)};
}

}  // namespace abceval
