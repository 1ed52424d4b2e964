#include "core/evaluate.hpp"

#include <bit>

#include "core/expect.hpp"
#include "core/float_parts.hpp"
#include "core/int16.hpp"
#include "core/round_shift.hpp"
#include "core/scaled_root.hpp"

namespace abceval {

std::int16_t wrapped_sum(std::int16_t a, std::int16_t b, std::int16_t c) {
  // Unsigned 32-bit arithmetic wraps by definition, and its low 16 bits are
  // those of the 16-bit two's-complement result. (uint16_t operands would be
  // promoted to int, whose products can overflow.)
  const auto ua = static_cast<std::uint32_t>(static_cast<std::uint16_t>(a));
  const auto ub = static_cast<std::uint32_t>(static_cast<std::uint16_t>(b));
  const auto uc = static_cast<std::uint32_t>(static_cast<std::uint16_t>(c));
  return low16((ub + uc) * ua + (uc + ua) * ub + (ub + ua) * uc);
}

std::uint64_t radicand(std::int16_t a, std::int16_t b, std::int16_t c) {
  // Each square is at most 2^30 and each product of two at most 2^60.
  const auto a2 = static_cast<std::uint64_t>(a * a);
  const auto b2 = static_cast<std::uint64_t>(b * b);
  const auto c2 = static_cast<std::uint64_t>(c * c);
  return a2 * b2 + c2 + b2 * c2 + a2 + c2 * a2 + b2;
}

std::uint64_t round_to_double(std::uint64_t s) {
  const auto width = static_cast<int>(std::bit_width(s));
  ABCEVAL_EXPECT(width <= 63);
  if (width <= 53) return s;
  const int drop = width - 53;
  // s < 2^63, so even a carry into a new top bit stays below 2^64.
  return round_shift(s, drop, false) << drop;
}

Single exact_single(std::int16_t v) {
  // |v| <= 2^15 fits the 24-bit significand: no rounding happens.
  return round_to_single(v < 0, static_cast<std::uint64_t>(v < 0 ? -v : v), 0, false);
}

// One bit per step, high to low, as a root is taken by hand. Shifts, adds
// and compares only: no multiplication, division or floating-point
// estimate, which suits the 16-bit build, where every 64-bit step is several.
Root root_of(std::uint64_t n) {
  ABCEVAL_EXPECT(n >= std::uint64_t{1} << 48 && n < std::uint64_t{1} << 50);
  std::uint64_t root = 0;
  std::uint64_t rest = n;
  for (std::uint64_t bit = std::uint64_t{1} << 48; bit != 0; bit >>= 2) {
    // With bit = 4^m: root = r * 4^(m+1) and rest = n - r^2 * 4^(m+1) >= 0,
    // where r is floor(sqrt(n)) without its low m + 1 bits. Bit m of the
    // root is set when (2r + 1)^2 * 4^m <= n, that is when rest >= root + bit.
    const std::uint64_t trial = root + bit;
    // All ones or all zeros: no branch for the data to mislead.
    const std::uint64_t take = 0 - static_cast<std::uint64_t>(rest >= trial);
    rest -= trial & take;
    root = (root >> 1) + (bit & take);
  }
  // root = floor(sqrt(n)) and rest = n - root^2.
  return {root, rest != 0};
}

Single rounded_root(std::uint64_t d) {
  if (d == 0) return {0};
  const ScaledRoot r = scaled_root(d);
  return round_to_single(false, r.floor, -r.k, r.sticky);
}

std::int64_t times_2_to_23(Single v) {
  const FloatParts p = float_parts(v);
  if (p.m == 0) return 0;
  // v * 2^23 = m * 2^(e + 23), and 0 <= e + 23 <= 31 since 1 <= |v| < 2^32.
  ABCEVAL_EXPECT(p.e >= -23 && p.e <= 8);
  const auto magnitude = static_cast<std::int64_t>(p.m << (p.e + 23));
  return p.negative ? -magnitude : magnitude;
}

Single rounded_difference(Single x, Single y) {
  // Each side is below 2^55 in magnitude, so the difference is exact.
  const std::int64_t diff = times_2_to_23(x) - times_2_to_23(y);
  const bool negative = diff < 0;
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(diff) : static_cast<std::uint64_t>(diff);
  return round_to_single(negative, magnitude, -23, false);
}

Results evaluate(std::int16_t a, std::int16_t b, std::int16_t c) {
  Results r{};
  r.t1 = exact_single(wrapped_sum(a, b, c));
  r.t2 = rounded_root(round_to_double(radicand(a, b, c)));
  r.t = rounded_difference(r.t1, r.t2);
  return r;
}

}  // namespace abceval
