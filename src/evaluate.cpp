#include "evaluate.hpp"

#include <bit>
#include <cmath>

#include "float_parts.hpp"
#include "int16.hpp"

namespace abceval {
namespace {

// v / 2^drop rounded to the nearest integer, ties to even, for 1 <= drop < 64.
// `above` says the true value is strictly greater than v: bits below v's
// last one were cut off already and were not all zero.
std::uint64_t round_shift(std::uint64_t v, int drop, bool above) {
  const std::uint64_t q = v >> drop;
  const std::uint64_t rest = v & ((std::uint64_t{1} << drop) - 1);
  const std::uint64_t half = std::uint64_t{1} << (drop - 1);
  const bool up = rest > half || (rest == half && (above || (q & 1) != 0));
  return q + (up ? 1 : 0);
}

// The float nearest to (-1)^negative * (magnitude + f) * 2^exponent, where
// 0 <= f < 1 and f > 0 exactly when `above`; `above` needs a magnitude of
// more than 24 bits, so that the fraction lies below the rounding position.
// The result must be a normal float.
float round_to_float(bool negative, std::uint64_t magnitude, int exponent, bool above = false) {
  if (magnitude == 0) return 0.0f;
  const auto width = static_cast<int>(std::bit_width(magnitude));
  std::uint64_t q = 0;
  if (width > 24) {
    q = round_shift(magnitude, width - 24, above);
    exponent += width - 24;
  } else {
    q = magnitude << (24 - width);
    exponent -= 24 - width;
  }
  // 2^23 <= q <= 2^24; the value is q * 2^exponent.
  if (q == std::uint64_t{1} << 24) {
    q >>= 1;
    ++exponent;
  }
  const std::uint32_t bits = (negative ? 0x8000'0000u : 0u) | static_cast<std::uint32_t>(exponent + 150) << 23 |
                             static_cast<std::uint32_t>(q & 0x7F'FFFFu);
  return std::bit_cast<float>(bits);
}

// floor(sqrt(n)) for n < 2^63. The floating-point estimate is only a start:
// the integer comparisons settle it, so neither the rounding mode nor the
// precision of the estimate can change the result.
std::uint64_t isqrt(std::uint64_t n) {
  auto s = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n)));
  // n < 2^63 puts s near 2^31.5, far below 2^32: neither square can overflow.
  while (s * s > n) --s;
  while ((s + 1) * (s + 1) <= n) ++s;
  return s;
}

}  // namespace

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
  if (width <= 53) return s;
  const int drop = width - 53;
  // s < 2^62, so even a carry into a new top bit stays below 2^63.
  return round_shift(s, drop, false) << drop;
}

float rounded_root(std::uint64_t d) {
  if (d == 0) return 0.0f;
  // Scale by 4^k so the integer root has at least 25 bits: one more than a
  // float holds, so the rounding position lies inside the integer part.
  // n < 2^63 both when d is kept (d <= 2^62) and when scaled (n < 2^50).
  int k = 0;
  std::uint64_t n = d;
  while (n < std::uint64_t{1} << 48) {
    n <<= 2;
    ++k;
  }
  const std::uint64_t s = isqrt(n);
  // s <= sqrt(n) < s + 1, and sqrt(d) = sqrt(n) * 2^-k.
  return round_to_float(false, s, -k, s * s != n);
}

float rounded_difference(float x, float y) {
  // A float of magnitude in [1, 2^32) is a multiple of 2^-23, so x and y
  // times 2^23 are integers below 2^55 and their difference is exact.
  const auto scaled = [](float v) {
    const FloatParts p = float_parts(v);
    if (p.m == 0) return std::int64_t{0};
    // v * 2^23 = m * 2^(e + 23), and e + 23 >= 0 since |v| >= 1.
    const auto magnitude = static_cast<std::int64_t>(p.m << (p.e + 23));
    return p.negative ? -magnitude : magnitude;
  };
  const std::int64_t diff = scaled(x) - scaled(y);
  const bool negative = diff < 0;
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(diff) : static_cast<std::uint64_t>(diff);
  return round_to_float(negative, magnitude, -23);
}

Results evaluate(std::int16_t a, std::int16_t b, std::int16_t c) {
  Results r{};
  r.t1 = static_cast<float>(wrapped_sum(a, b, c));  // |t1| <= 2^15: exact
  r.t2 = rounded_root(round_to_double(radicand(a, b, c)));
  r.t = rounded_difference(r.t1, r.t2);
  return r;
}

}  // namespace abceval
