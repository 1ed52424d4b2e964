#include "core/read_values.hpp"

#include <bit>

#include "core/int16.hpp"
#include "core/word_digits.hpp"
#include "core/words.hpp"

namespace abceval {

bool ByteSource::fill() {
  if (ended_) return false;
  if (refill_ == nullptr || refill_(context_, next_, end_, error_) != Read::bytes) {
    ended_ = true;
    next_ = end_;
    return false;
  }
  return true;
}

namespace {

bool is_digit(int byte) { return byte >= '0' && byte <= '9'; }

}  // namespace

std::int16_t narrow(const Written& number) {
  const bool negative = number.sign == Sign::negative;
  if (number.saturation == Saturation::past) return negative ? std::int16_t{0} : std::int16_t{-1};
  return signed_low16(number.magnitude, negative);
}

namespace {

// A sign at the start of a number, taken in arithmetic, not by a branch: a
// batch's signs follow no pattern a branch could learn. (x - 1) >> 31 is 1
// for x = 0 and 0 for 0 < x < 2^31: the compiler keeps it arithmetic, where
// a comparison it would take as a branch.
struct SignTaken {
  unsigned minus;   // 1 after a "-"
  unsigned length;  // 1 after a "-" or a "+", else 0
};

SignTaken sign_taken(unsigned first) {
  const unsigned minus = ((first ^ '-') - 1) >> 31;
  return {minus, minus | ((first ^ '+') - 1) >> 31};
}

// The magnitude of the digits so far, and whether it ever reached 2^32:
// past 32 bits only that fact counts. The or of the high half of every m
// latches it, whatever digits follow, and m may then wrap: before it first
// reaches 2^32, m < 2^32 and 10m + 9 < 2^36, so it cannot wrap before; and
// while every m is below 2^32, each high half is 0. (A hold of m at 2^32
// would put a comparison on the chain from digit to digit, which this keeps
// beside it; the low halves, which tell nothing, are not or-ed, which the
// 16-bit build pays for at every digit.) Both scans below take their digits
// through this one step.
struct Magnitude {
  std::uint64_t m = 0;
  std::uint32_t seen = 0;  // the high halves of every m so far, or-ed: not 0 once one of them reached 2^32

  void add(unsigned digit) {
    m = m * 10 + digit;
    seen |= static_cast<std::uint32_t>(m >> 32);
  }

  Scan number(Sign sign) const {
    const Written written{static_cast<std::uint32_t>(m), seen != 0 ? Saturation::past : Saturation::within, sign};
    return {Found::number, narrow(written), written};
  }
};

#if defined(ABCEVAL_BY_WORDS)

// The digits that start the eight bytes of w (the first in memory lowest):
// their count and value when there are from one to seven of them, and a
// count of 0 at none or eight (the number may go on past the word).
struct WordDigits {
  unsigned count;
  std::uint32_t value;  // below 10^7
};

WordDigits digits_in_word(std::uint64_t w) {
  // x is each byte less '0': a digit's byte is 0 to 9, below 16 with 6
  // added. A byte of another has a high nibble in x or in x + 6; the carry
  // of x + 6 out of a byte (x >= 0xFA) goes only into the bytes after it,
  // past the first that is no digit, which is all that counts.
  const std::uint64_t x = w ^ each_byte('0');
  const std::uint64_t others = (x | (x + each_byte(6))) & each_byte(0xF0);
  // Eight digits leave no byte marked; 64 >> 3 is then 8, none of 1 to 7.
  const auto count = static_cast<unsigned>(std::countr_zero(others)) >> 3;
  if (count == 0 || count == 8) return {0, 0};
  // The digits moved to the top of the word, zeros before them.
  return {count, joined_digits(x << (8 * (8 - count)))};
}

#endif

// The scan in place, while the refill's bytes hold the whole number and the
// byte after it: the same steps as scan_number's below, with a pointer
// where it takes a byte at a time. It gives up (false, nothing taken, no
// line counted) where the bytes end before the number does, for the scan a
// byte at a time to go on across the refill, to the end or a failed read;
// and, for a batch, at a word that is no number, which that scan keeps.
bool scan_in_place(ByteSource& in, Lines& lines, Taken* word, Scan& scan) {
  const unsigned char* p = in.first();
  const unsigned char* const end = in.last();
  // Within one refill's bytes: no more line ends than they have bytes.
  std::size_t line_ends = 0;
  for (int before = -1; p != end && is_blank(*p); before = *p++) line_ends += line_end_at(*p, before);
  if (p == end) return false;
  const SignTaken sign = sign_taken(*p);
  const unsigned minus = sign.minus;
  p += sign.length;
  if (p == end) return false;
  if (!is_digit(*p)) {
    if (word != nullptr) return false;
    scan = {Found::other, 0, {}};
  } else {
    Magnitude magnitude;
#if defined(ABCEVAL_BY_WORDS)
    // Eight bytes at once, where eight are there and fewer are digits, as
    // nearly every number of a batch is: the same Magnitude from the same
    // digits (below 10^7, far from 2^32: no high half to latch), without
    // a branch per digit.
    const WordDigits digits = end - p >= 8 ? digits_in_word(load_word(p)) : WordDigits{0, 0};
    if (digits.count != 0) {
      magnitude.m = digits.value;
      p += digits.count;
    } else {
#endif
      for (unsigned digit; p != end && (digit = static_cast<unsigned>(*p) - '0') < 10; ++p) magnitude.add(digit);
#if defined(ABCEVAL_BY_WORDS)
    }
#endif
    if (p == end || (word != nullptr && !is_blank(*p))) return false;
    scan = magnitude.number(static_cast<Sign>(minus));
  }
  in.skip_to(p);
  lines += line_ends;
  return true;
}

// The scan a byte at a time, from where the scan in place gave up: a
// function of its own, so that the scan in place, which a batch takes for
// nearly every number, saves and restores no register that only this one
// needs.
[[gnu::noinline]] Scan scan_by_bytes(ByteSource& in, Lines& lines, Taken* word) {
  int byte = in.get();
  for (int before = -1; is_blank(byte); before = byte, byte = in.get()) lines += line_end_at(byte, before);
  if (byte < 0) return {in.error() != 0 ? Found::error : Found::end, 0, {}};

  // What is taken of the word, kept where the word may turn out no number.
  Taken own;
  Taken& taken = word != nullptr ? *word : own;
  taken.size = 0;
  taken.more = false;
  const auto take = [&taken](int b) {
    if (taken.size == Taken::room) {
      taken.more = true;
      return;
    }
    taken.bytes[taken.size++] = static_cast<char>(b);
  };

  const bool minus = byte == '-';
  if (byte == '-' || byte == '+') {
    take(byte);
    byte = in.get();
  }
  if (byte < 0 && in.error() != 0) return {Found::error, 0, {}};
  if (!is_digit(byte)) {
    // Given back, so that a line feed that stopped it still ends its line.
    in.unget();
    return {Found::other, 0, {}};
  }

  // No digit is kept but the first few of a word: a number of any length
  // takes constant memory.
  Magnitude magnitude;
  for (; is_digit(byte); byte = in.get()) {
    take(byte);
    magnitude.add(static_cast<unsigned>(byte - '0'));
  }
  in.unget();
  if (in.error() != 0) return {Found::error, 0, {}};
  // A word goes on past its digits: it is none of a batch's numbers.
  if (word != nullptr && byte >= 0 && !is_blank(byte)) return {Found::other, 0, {}};
  return magnitude.number(minus ? Sign::negative : Sign::positive);
}

}  // namespace

Scan scan_number(ByteSource& in, Lines& lines, Taken* word) {
  Scan scan;
  if (scan_in_place(in, lines, word, scan)) return scan;
  return scan_by_bytes(in, lines, word);
}

#if defined(ABCEVAL_BY_WORDS)

bool scan_triple(ByteSource& in, Lines& lines, std::int16_t (&values)[3], Lines (&at)[3], ValueTexts* texts) {
  const unsigned char* p = in.first();
  const unsigned char* const end = in.last();
  Lines line_ends = lines;
  for (int i = 0; i != 3; ++i) {
    for (int before = -1; p != end && is_blank(*p); before = *p++) line_ends += line_end_at(*p, before);
    // A sign and the word of eight bytes after it, in the bytes given.
    if (end - p < 9) return false;
    // The words after no sign and after one both loaded while the sign is
    // worked out, so that the load waits for nothing but the blanks.
    const std::uint64_t unsigned_word = load_word(p);
    const std::uint64_t signed_word = load_word(p + 1);
    const SignTaken taken = sign_taken(static_cast<unsigned char>(unsigned_word));
    const unsigned minus = taken.minus;
    const unsigned sign = taken.length;
    p += sign;
    const std::uint64_t word = sign != 0 ? signed_word : unsigned_word;
    const WordDigits digits = digits_in_word(word);
    // No digit, eight or more, or a word that goes on: scan_number's.
    if (digits.count == 0 || !is_blank(p[digits.count])) return false;
    p += digits.count;
    values[i] = narrow({digits.value, Saturation::within, static_cast<Sign>(minus)});
    at[i] = line_ends;
    if (texts != nullptr) {
      texts->bytes[i] = unsigned_word;
      texts->size[i] = shown_size(sign, minus, word & 0xFF, digits.count, digits.value);
    }
  }
  if (texts != nullptr) texts->line = nullptr;
  in.skip_to(p);
  lines = line_ends;
  return true;
}

#endif

Values read_values(ByteSource& in) {
  Values v;
  std::int16_t* const slots[] = {&v.a, &v.b, &v.c};
  Lines lines = 0;
  for (std::int16_t* slot : slots) {
    const Scan scan = scan_number(in, lines);
    if (scan.found == Found::error) v.error = in.error();
    if (scan.found != Found::number) break;
    *slot = scan.value;
    v.written[v.count++] = scan.written;
  }
  return v;
}

}  // namespace abceval
