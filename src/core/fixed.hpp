// The fixed-point text of one value: sign, integer part, six decimals.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "core/expect.hpp"
#include "core/float_parts.hpp"
#include "core/single.hpp"
#include "core/words.hpp"

namespace abceval {

// Room for decimal_digits: the ten digits of the largest 32-bit value.
inline constexpr std::size_t digits_room = 10;

// Writes the decimal digits of n into out (digits_room bytes, not
// terminated) and returns their count. The bytes of the room past the
// count may be written too: the writer for 64-bit machines stores its
// digits eight at once (decimal_digits_by_words), the others two at a step
// in 32-bit arithmetic, which the 16-bit build divides in one instruction
// (decimal_digits_by_pairs). Both are here for the tests, which hold them
// to each other and to the C library.
std::size_t decimal_digits(std::uint32_t n, char* out);
std::size_t decimal_digits_by_pairs(std::uint32_t n, char* out);

// The count of decimal digits of w, at least one, from its bit width b:
// 1233 / 4096 is log10(2) from below, close enough that every w of width b
// has t or t + 1 digits, t = floor(b * 1233 / 4096) <= 9, and w has t + 1
// exactly when w >= 10^t. w | 1 has w's count (10^t - 1 is odd). (The
// count changes only at a power of ten, and t only at a power of two: the
// tests take both sides of each.)
inline std::size_t digit_count(std::uint32_t w) {
  static constexpr std::uint32_t powers[10] = {1,       10,        100,        1'000,       10'000,
                                               100'000, 1'000'000, 10'000'000, 100'000'000, 1'000'000'000};
  const std::uint32_t v = w | 1u;
  const auto t = static_cast<std::size_t>(std::bit_width(v) * 1233 >> 12);
  return t + (v >= powers[t] ? 1 : 0);
}

#if defined(ABCEVAL_BY_WORDS)

// The eight decimal digits of u < 10^8, leading zeros and all, as the bytes
// of one word, the first digit the lowest byte.
inline std::uint64_t eight_digits(std::uint32_t u) {
  ABCEVAL_EXPECT(u < 100'000'000u);
  // Halves of four digits in the word's two 32-bit lanes, the high half in
  // the low lane (the first in memory); then each lane split at 100 into
  // two 16-bit lanes, and each of those at 10 into two bytes, the quotient
  // below. No lane carries into the next: x * 10486 < 2^27 for x < 10^4,
  // and (x * 10486) >> 20 is x / 100 there; y * 103 < 2^14 for y < 100,
  // and (y * 103) >> 10 is y / 10 there.
  std::uint64_t x = (u / 10'000) | (std::uint64_t{u % 10'000} << 32);
  const std::uint64_t hundreds = ((x * 10486) >> 20) & 0x0000'007F'0000'007Fu;
  x = hundreds | ((x - hundreds * 100) << 16);
  const std::uint64_t tens = ((x * 103) >> 10) & 0x000F'000F'000F'000Fu;
  x = tens | ((x - tens * 10) << 8);
  return x | each_byte('0');
}

#endif

// decimal_digits for n below 10^8, as every value read is: inline, for the
// row of a batch.
inline std::size_t short_decimal_digits(std::uint32_t n, char* out) {
#if defined(ABCEVAL_BY_WORDS)
  ABCEVAL_EXPECT(n < 100'000'000u);
  // The last `count` of the eight digits, moved to the word's first bytes.
  const std::size_t count = digit_count(n);
  store_word(out, eight_digits(n) >> (64 - 8 * count));
  return count;
#else
  return decimal_digits(n, out);
#endif
}

#if defined(ABCEVAL_BY_WORDS)

// "00" to "99", for two digits a step, the pair writer's table and the
// word writer's.
extern const char two_digits[201];

// The digits of w from its part above 10^8 (`high`, w / 10^8, from 0 to
// 42) and the eight digits of the rest (eight_digits(w - high 10^8)), for
// a writer that has made those eight digits already: the last `count` of
// them, moved to the word's first bytes, where w < 10^8 (as every value
// read is, and most results); else high's one or two digits, then the
// eight. No branch on which: the pair is stored shifted by the one digit
// it may not have, and the eight after it, over the pair's second byte when
// it has.
inline std::size_t digits_from_parts(std::uint32_t w, std::uint32_t high, std::uint64_t low_eight, char* out) {
  if (w < 100'000'000u) {
    const std::size_t count = digit_count(w);
    store_word(out, low_eight >> (64 - 8 * count));
    return count;
  }
  const std::size_t lead = w >= 1'000'000'000u ? 2 : 1;
  std::uint16_t pair;
  std::memcpy(&pair, two_digits + 2 * high, 2);
  pair = static_cast<std::uint16_t>(pair >> (8 * (2 - lead)));
  std::memcpy(out, &pair, 2);
  store_word(out + lead, low_eight);
  return 8 + lead;
}

// decimal_digits on a 64-bit machine: inline, for the rows of a batch.
inline std::size_t decimal_digits_by_words(std::uint32_t w, char* out) {
  const std::uint32_t high = w / 100'000'000u;
  return digits_from_parts(w, high, eight_digits(w - high * 100'000'000u), out);
}

#endif

// Room for whole_digits: the twenty digits of the largest 64-bit value.
inline constexpr std::size_t whole_room = 20;

// Writes the decimal digits of n into out (whole_room bytes, not
// terminated) and returns their count; the room past the count may be
// written too. Below 2^32 (every whole part of a value the program makes)
// by decimal_digits; above, a digit a division, which only the explanation
// and the tests ask for. The one writer of a whole number's digits, for
// every text of the program.
std::size_t whole_digits(std::uint64_t n, char* out);

// Writes the decimals of f / 2^shift, for 0 <= f < 2^shift and shift <= 60,
// into out and returns their count: every decimal up to the last that is
// not 0, and at least `at_least` (0s after the last); none past that when
// f is 0 and at_least is 0. Their count is at most the greater of
// `at_least` and `shift`, since f / 2^shift has `shift` decimals at most.
// The one writer of a fraction's digits, for the exact text and the
// explanation.
std::size_t fraction_digits(std::uint64_t f, int shift, std::size_t at_least, char* out);

// Room for the longest text, a sign, 20 integer digits, the point and six
// decimals, and one byte more, which the point and decimals' one store on a
// 64-bit machine writes.
inline constexpr std::size_t fixed_max = 29;

// Writes v into out (fixed_max bytes, not terminated) and returns the
// length; the room past it may be written too. The decimals are the exact
// value rounded to a multiple of 10^-6, ties to even; the text starts with
// "-" when the sign bit is set.
// v must be finite with |v| < 2^64. Inline, for the rows of a batch, where
// a whole value is written on a 64-bit machine; any other by fixed_in_full.
std::size_t fixed_in_full(Single v, char* out);
// A whole value below 2^32 in magnitude, as every t1 is and most roots and
// differences: m * 2^e with 0 <= e <= 8, or with -23 <= e < 0 and no bit
// of m below 2^-e. Its sign and magnitude, or false for any other value.
struct Whole {
  bool negative;
  std::uint32_t magnitude;
};
inline bool whole_value(Single v, Whole& whole) {
  const auto [negative, m, e] = float_parts(v);
  // Outside that range of e, shifts of 0: the magnitude is then no value's.
  const bool in_range = e >= -23 && e <= 8;
  const int down = in_range && e < 0 ? -e : 0;
  const int up = in_range && e > 0 ? e : 0;
  whole = {negative, static_cast<std::uint32_t>(m >> down << up)};
  return in_range && (m & ((std::uint64_t{1} << down) - 1)) == 0;
}

#if defined(ABCEVAL_BY_WORDS)

// fixed's text of a whole value, from its part above 10^8 and the eight
// digits of the rest, as digits_from_parts takes them: the sign written
// always and kept only when set (a batch's signs follow no pattern a
// branch could learn), the digits, and the point and six zeros in one
// store, with a byte past them. Returns the length.
inline std::size_t whole_text(const Whole& whole, std::uint32_t high, std::uint64_t low_eight, char* out) {
  out[0] = '-';
  const std::size_t n = (whole.negative ? 1 : 0);
  const std::size_t end = n + digits_from_parts(whole.magnitude, high, low_eight, out + n);
  store_word(out + end, load_word(".000000"));
  return end + 7;
}

#endif

inline std::size_t fixed(Single v, char* out) {
#if defined(ABCEVAL_BY_WORDS)
  if (Whole whole; whole_value(v, whole)) {
    const std::uint32_t high = whole.magnitude / 100'000'000u;
    return whole_text(whole, high, eight_digits(whole.magnitude - high * 100'000'000u), out);
  }
#endif
  return fixed_in_full(v, out);
}

// Room for the longest exact text of a value the program makes: a sign, 10
// integer digits (below 2^32), the point and 23 decimals.
inline constexpr std::size_t exact_max = 35;

// Writes v's exact decimal value into out (at least exact_max bytes, not
// terminated) and returns the length: the fixed-point text with every
// decimal the value has, and at least six. v must be finite with
// |v| < 2^32 and a multiple of 2^-23, as every value the program makes is.
std::size_t exact(Single v, char* out);

}  // namespace abceval
