#include "core/fixed.hpp"

#include <bit>
#include <cstdint>

#include "core/expect.hpp"
#include "core/float_parts.hpp"
#include "core/round_shift.hpp"
#include "core/words.hpp"

namespace abceval {

const char two_digits[201] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
    "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";

namespace {

void put_pair(std::uint32_t pair, char* out) {
  out[0] = two_digits[2 * pair];
  out[1] = two_digits[2 * pair + 1];
}

// Writes the sign, if any, and the digits of `whole`; returns the length.
// The digits may be followed by more bytes of whole_digits' room.
std::size_t whole_part(bool negative, std::uint64_t whole, char* out) {
  // The sign written always and kept only when set, as a batch's signs
  // follow no pattern a branch could learn.
  out[0] = '-';
  const std::size_t n = negative ? 1 : 0;
  return n + whole_digits(whole, out + n);
}

}  // namespace

std::size_t decimal_digits_by_pairs(std::uint32_t w, char* out) {
  const std::size_t count = digit_count(w);
  // The pairs from the last back. Past 10^4, the value splits at 10^4 (and
  // first at 10^8 past that) into parts whose pairs are independent of one
  // another, not a chain of divisions by 100.
  char* at = out + count;
  const auto low_four = [&at](std::uint32_t four) {
    // four < 10^4: two pairs, both written.
    at -= 4;
    put_pair(four / 100, at);
    put_pair(four % 100, at + 2);
  };
  if (w >= 100'000'000u) {
    const std::uint32_t low = w % 100'000'000u;
    w /= 100'000'000u;
    low_four(low % 10'000);
    low_four(low / 10'000);
  } else if (w >= 10'000u) {
    low_four(w % 10'000);
    w /= 10'000;
  }
  // w < 10^4 here, and its own digits come first.
  if (w >= 100) {
    at -= 2;
    put_pair(w % 100, at);
    w /= 100;
  }
  if (w >= 10) {
    put_pair(w, at - 2);
  } else {
    at[-1] = static_cast<char>('0' + w);
  }
  return count;
}

std::size_t whole_digits(std::uint64_t n, char* out) {
  if (n <= 0xFFFF'FFFFu) return decimal_digits(static_cast<std::uint32_t>(n), out);
  // n >= 2^32 has 10 to 20 digits: from the last back, then moved to the front.
  char digits[whole_room];
  std::size_t at = sizeof digits;
  for (; n != 0; n /= 10) digits[--at] = static_cast<char>('0' + n % 10);
  const std::size_t count = sizeof digits - at;
  for (std::size_t i = 0; i != count; ++i) out[i] = digits[at + i];
  return count;
}

std::size_t fraction_digits(std::uint64_t f, int shift, std::size_t at_least, char* out) {
  ABCEVAL_EXPECT(shift >= 0 && shift <= 60 && (f >> shift) == 0);
  const std::uint64_t mask = shift == 0 ? 0 : (std::uint64_t{1} << shift) - 1;
  // Each step: f < 2^shift <= 2^60 before it, so 10 f stays below 2^64, and
  // the digit is what lies above the shift. f / 2^shift ends within `shift`
  // decimals: at 0 it has ended, and the 0s after are those asked for.
  std::size_t n = 0;
  for (; n < at_least || f != 0; ++n) {
    f = (f << 3) + (f << 1);
    out[n] = static_cast<char>('0' + (f >> shift));
    f &= mask;
  }
  return n;
}

std::size_t decimal_digits(std::uint32_t w, char* out) {
#if defined(ABCEVAL_BY_WORDS)
  return decimal_digits_by_words(w, out);
#else
  return decimal_digits_by_pairs(w, out);
#endif
}

std::size_t fixed_in_full(Single v, char* out) {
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
  // micros < 10^6: the point and six digits.
  const auto u = static_cast<std::uint32_t>(micros);
#if defined(ABCEVAL_BY_WORDS)
  // In one store, with a byte past them: eight_digits gives two leading
  // zeros, which the shifts drop.
  store_word(out + n, '.' | (eight_digits(u) >> 16 << 8));
#else
  out[n] = '.';
  if (u == 0) {
    // A whole value, as most results are: six zeros, and no division.
    for (std::size_t i = 1; i != 7; ++i) out[n + i] = '0';
  } else {
    put_pair(u / 10'000, out + n + 1);
    put_pair(u / 100 % 100, out + n + 3);
    put_pair(u % 100, out + n + 5);
  }
#endif
  return n + 7;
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
  const std::uint64_t fraction = e < 0 ? m & ((std::uint64_t{1} << shift) - 1) : 0;
  std::size_t n = whole_part(negative, e < 0 ? m >> shift : m << e, out);
  out[n++] = '.';
  n += fraction_digits(fraction, shift, 6, out + n);
  return n;
}

}  // namespace abceval
