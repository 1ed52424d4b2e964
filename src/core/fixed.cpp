#include "core/fixed.hpp"

#include <cstdint>

#include "core/expect.hpp"
#include "core/float_parts.hpp"
#include "core/round_shift.hpp"

namespace abceval {

namespace {

// "00" to "99", for two digits a step.
struct Pairs {
  char text[200];
};

constexpr Pairs make_pairs() {
  Pairs p{};
  for (int i = 0; i != 100; ++i) {
    p.text[2 * i] = static_cast<char>('0' + i / 10);
    p.text[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return p;
}

constexpr Pairs pairs = make_pairs();

void put_pair(std::uint32_t pair, char* out) {
  out[0] = pairs.text[2 * pair];
  out[1] = pairs.text[2 * pair + 1];
}

// Writes the sign, if any, the digits of `whole` and the point; returns the
// length. Below 2^32 (every value the program makes) by decimal_digits.
std::size_t whole_part(bool negative, std::uint64_t whole, char* out) {
  std::size_t n = 0;
  if (negative) out[n++] = '-';
  if (whole > 0xFFFF'FFFFu) {
    char digits[20];
    std::size_t at = sizeof digits;
    for (; whole != 0; whole /= 10) digits[--at] = static_cast<char>('0' + whole % 10);
    for (; at != sizeof digits; ++at) out[n++] = digits[at];
    out[n++] = '.';
    return n;
  }
  n += decimal_digits(static_cast<std::uint32_t>(whole), out + n);
  out[n++] = '.';
  return n;
}

}  // namespace

std::size_t decimal_digits(std::uint32_t w, char* out) {
  // Its digits, by comparison with the powers of ten below 2^32.
  std::size_t count = 1;
  for (std::uint32_t power = 10; count != 10 && w >= power; power *= 10) ++count;
  std::size_t at = count;
  for (; w >= 100; w /= 100) {
    at -= 2;
    put_pair(w % 100, out + at);
  }
  if (w >= 10) {
    put_pair(w, out + at - 2);
  } else {
    out[at - 1] = static_cast<char>('0' + w);
  }
  return count;
}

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
  // micros < 10^6: three pairs of digits.
  const auto u = static_cast<std::uint32_t>(micros);
  put_pair(u / 10'000, out + n);
  put_pair(u / 100 % 100, out + n + 2);
  put_pair(u % 100, out + n + 4);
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
