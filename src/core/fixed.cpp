#include "core/fixed.hpp"

#include <cstdint>

#include "core/expect.hpp"
#include "core/float_parts.hpp"
#include "core/round_shift.hpp"

namespace abceval {

namespace {

// Writes the sign, if any, the digits of `whole` and the point; returns the
// length.
std::size_t whole_part(bool negative, std::uint64_t whole, char* out) {
  char digits[20];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);

  std::size_t n = 0;
  if (negative) out[n++] = '-';
  while (count != 0) out[n++] = digits[--count];
  out[n++] = '.';
  return n;
}

}  // namespace

std::size_t fixed(Single v, char* out) {
  const auto [negative, m, e] = float_parts(v);
  // |v| = m * 2^e with m < 2^24, and e <= 40 since |v| < 2^64.
  ABCEVAL_EXPECT(e <= 40);

  std::uint64_t whole = 0;
  std::uint64_t micros = 0;
  if (e >= 0) {
    whole = m << e;
  } else {
    const int shift = -e;
    const std::uint64_t fraction = shift < 64 ? m & ((std::uint64_t{1} << shift) - 1) : m;
    whole = shift < 64 ? m >> shift : 0;
    // fraction * 10^6 < 2^44: exact. Round it by 2^shift, ties to even.
    if (shift < 64) micros = round_shift(fraction * 1'000'000u, shift, Sticky::clear);
    // For shift >= 64 the fraction is below 2^-40, far under half a
    // millionth: micros stays 0.
    if (micros == 1'000'000u) {
      micros = 0;
      ++whole;
    }
  }

  const std::size_t n = whole_part(negative, whole, out);
  for (std::size_t i = 6; i-- != 0;) {
    out[n + i] = static_cast<char>('0' + micros % 10);
    micros /= 10;
  }
  return n + 6;
}

std::size_t exact(Single v, char* out) {
  auto [negative, m, e] = float_parts(v);
  // |v| = m * 2^e with m < 2^24, made odd (or 0 * 2^0): a multiple of 2^-23
  // below 2^32 then has -23 <= e <= 8.
  if (m == 0) e = 0;
  for (; m != 0 && (m & 1) == 0 && e < 0; m >>= 1) ++e;
  ABCEVAL_EXPECT(e >= -23 && e <= 8);

  const int shift = e < 0 ? -e : 0;
  // fraction / 2^shift is the part below 1, fraction < 2^23.
  std::uint32_t fraction = e < 0 ? static_cast<std::uint32_t>(m & ((std::uint64_t{1} << shift) - 1)) : 0;
  std::size_t n = whole_part(negative, e < 0 ? m >> shift : m << e, out);
  // Each step: fraction < 2^shift before it, so fraction * 10 < 2^27, and
  // its digit is what lies above the shift. The fraction is a multiple of
  // 2^-shift, whose decimals end within `shift` digits: at 0 it has ended.
  for (int i = 0; i < 6 || fraction != 0; ++i) {
    fraction = (fraction << 3) + (fraction << 1);
    out[n++] = static_cast<char>('0' + (fraction >> shift));
    fraction &= (std::uint32_t{1} << shift) - 1;
  }
  return n;
}

}  // namespace abceval
