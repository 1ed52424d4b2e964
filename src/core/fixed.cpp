#include "core/fixed.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

#include "core/expect.hpp"
#include "core/float_parts.hpp"
#include "core/round_shift.hpp"
#include "core/words.hpp"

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

// Writes the sign, if any, and the digits of `whole`; returns the length.
// Below 2^32 (every value the program makes) by decimal_digits, which may
// write on past them within its room.
std::size_t whole_part(bool negative, std::uint64_t whole, char* out) {
  // The sign written always and kept only when set, as a batch's signs
  // follow no pattern a branch could learn.
  out[0] = '-';
  std::size_t n = negative ? 1 : 0;
  if (whole > 0xFFFF'FFFFu) {
    char digits[20];
    std::size_t at = sizeof digits;
    for (; whole != 0; whole /= 10) digits[--at] = static_cast<char>('0' + whole % 10);
    for (; at != sizeof digits; ++at) out[n++] = digits[at];
    return n;
  }
  return n + decimal_digits(static_cast<std::uint32_t>(whole), out + n);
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

#if defined(ABCEVAL_BY_WORDS)

std::size_t decimal_digits_by_words(std::uint32_t w, char* out) {
  // Below 10^8, as every value read and most results are: the last
  // `count` of the eight digits, moved to the word's first bytes.
  if (w < 100'000'000u) return short_decimal_digits(w, out);
  // w = high * 10^8 + low: high's one or two digits, then low's eight.
  // No branch on which: the pair is stored shifted by the one digit it may
  // not have, and the eight after it, over the pair's second byte when it has.
  const std::uint32_t high = w / 100'000'000u;  // from 1 to 42
  const std::uint32_t low = w - high * 100'000'000u;
  const std::size_t lead = w >= 1'000'000'000u ? 2 : 1;
  std::uint16_t pair;
  std::memcpy(&pair, pairs.text + 2 * high, 2);
  pair = static_cast<std::uint16_t>(pair >> (8 * (2 - lead)));
  std::memcpy(out, &pair, 2);
  store_word(out + lead, eight_digits(low));
  return 8 + lead;
}

#endif

std::size_t decimal_digits(std::uint32_t w, char* out) {
#if defined(ABCEVAL_BY_WORDS)
  return decimal_digits_by_words(w, out);
#else
  return decimal_digits_by_pairs(w, out);
#endif
}

std::size_t fixed(Single v, char* out) {
  const auto [negative, m, e] = float_parts(v);
  // |v| = m * 2^e with m < 2^24, and e <= 40 since |v| < 2^64.
  ABCEVAL_EXPECT(e <= 40);

#if defined(ABCEVAL_BY_WORDS)
  if (e >= 0) {
    // A whole value, as every t1 is and most roots and differences: the
    // point and six zeros in one store, with a byte past them.
    const std::size_t n = whole_part(negative, m << e, out);
    store_word(out + n, load_word(".000000"));
    return n + 7;
  }
#endif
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
  put_pair(u / 10'000, out + n + 1);
  put_pair(u / 100 % 100, out + n + 3);
  put_pair(u % 100, out + n + 5);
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
  std::uint32_t fraction = e < 0 ? static_cast<std::uint32_t>(m & ((std::uint64_t{1} << shift) - 1)) : 0;
  std::size_t n = whole_part(negative, e < 0 ? m >> shift : m << e, out);
  out[n++] = '.';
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
