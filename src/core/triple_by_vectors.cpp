// A batch's triple taken from one look at its line: SSE2's integer
// instructions class 32 bytes at once, and the words fall out of the
// classes' bit masks. SSE2 is the baseline of every x86-64 processor. This
// file alone is compiled with the vector registers allowed; it computes
// nothing in floating point (the test of the machine code reads it too).
#include <emmintrin.h>

#include <bit>
#include <cstdint>

#include "core/int16.hpp"
#include "core/read_values.hpp"
#include "core/word_digits.hpp"
#include "core/words.hpp"

namespace abceval {

namespace {

// The bytes the window classes, and the bytes that may be read from its
// start: a row copies 32 bytes from the first word's first byte, which is
// at most 31 bytes in.
constexpr int window = 32;
constexpr int reach = window + 32;

// One bit for each of the window's bytes, the first byte the lowest bit.
struct Classes {
  std::uint32_t blank;
  std::uint32_t minus;
  std::uint32_t other;     // no blank, digit or "-" (a "+" among them)
  std::uint32_t zero;      // "0"
  std::uint32_t line_end;  // CR, and LF where no CR comes just before
};

std::uint32_t bits(__m128i low, __m128i high) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(low)) |
         static_cast<std::uint32_t>(_mm_movemask_epi8(high)) << 16;
}

// Each byte of v that lies from `first` to first + span - 1, as all ones:
// v - first wraps below `first`, and only 0 to span - 1 saturate to 0 when
// span - 1 is taken away.
__m128i within(__m128i v, char first, char span) {
  const __m128i zero = _mm_setzero_si128();
  return _mm_cmpeq_epi8(_mm_subs_epu8(_mm_sub_epi8(v, _mm_set1_epi8(first)), _mm_set1_epi8(static_cast<char>(span - 1))),
                        zero);
}

__m128i equal(__m128i v, char byte) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(byte)); }

Classes classes(const unsigned char* p) {
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  // The blanks, as is_blank has them: a space, and tab to carriage return.
  const __m128i blank_low = _mm_or_si128(equal(low, ' '), within(low, '\t', 5));
  const __m128i blank_high = _mm_or_si128(equal(high, ' '), within(high, '\t', 5));
  const __m128i minus_low = equal(low, '-');
  const __m128i minus_high = equal(high, '-');
  const __m128i known_low = _mm_or_si128(_mm_or_si128(blank_low, minus_low), within(low, '0', 10));
  const __m128i known_high = _mm_or_si128(_mm_or_si128(blank_high, minus_high), within(high, '0', 10));
  const std::uint32_t cr = bits(equal(low, '\r'), equal(high, '\r'));
  // A CR LF is one line end, and the window's first byte follows no CR (a
  // run of blanks begins after a byte that is none, or at the start).
  const std::uint32_t line_end = cr | (bits(equal(low, '\n'), equal(high, '\n')) & ~(cr << 1));
  return {bits(blank_low, blank_high), bits(minus_low, minus_high), ~bits(known_low, known_high),
          bits(equal(low, '0'), equal(high, '0')), line_end};
}

}  // namespace

bool scan_triple_by_vectors(ByteSource& in, Lines& lines, std::int16_t (&values)[3], Lines (&at)[3],
                            ValueTexts& texts) {
  const unsigned char* const p = in.first();
  if (in.last() - p < reach) return false;
  const Classes c = classes(p);
  // A word starts at a byte that is no blank after one that is (or first),
  // and ends at the blank after its last byte. Three words that end in the
  // window: ends and starts alternate, so their starts come before.
  const std::uint32_t nonblank = ~c.blank;
  std::uint32_t starts = nonblank & ~(nonblank << 1);
  std::uint32_t ends = c.blank & (nonblank << 1);
  const std::uint32_t second_ends = ends & (ends - 1);
  const std::uint32_t third_ends = second_ends & (second_ends - 1);
  if (third_ends == 0) return false;
  const std::uint32_t first_end = ends & (0 - ends);
  const std::uint32_t second_end = second_ends & (0 - second_ends);
  const std::uint32_t first_start = starts & (0 - starts);
  const auto first = static_cast<unsigned>(__builtin_ctz(first_start));
  // From the first word's first byte to the third's end, as bits.
  const std::uint32_t line = (third_ends & (0 - third_ends)) - first_start;
  // In it: nothing but blanks, digits and "-" (no "+": a number after
  // one is no value's own text); one blank after each of the first two
  // words, and no line end; a "-" only where a word starts; and no "-0" or
  // 0 that leads other digits (scan_triple takes those).
  const std::uint32_t minus_first = c.minus & starts;
  const std::uint32_t first_digits = (starts & ~c.minus) | minus_first << 1;
  const std::uint32_t refused = (c.other | (c.blank ^ first_end ^ second_end) | c.line_end | (c.minus & ~starts) |
                                 (c.zero & first_digits & (nonblank >> 1 | c.minus << 1))) &
                                line;
  if (refused != 0) return false;
  // Before the line: blanks, and the line end of at most one line.
  const std::uint32_t line_end = c.line_end & (first_start - 1);
  if ((line_end & (line_end - 1)) != 0) return false;
  std::uint32_t wraps = 0;
  for (int i = 0; i != 3; ++i) {
    const std::uint32_t start_bit = starts & (0 - starts);
    const std::uint32_t end_bit = ends & (0 - ends);
    starts ^= start_bit;
    ends ^= end_bit;
    const auto start = static_cast<unsigned>(__builtin_ctz(start_bit));
    const auto end = static_cast<unsigned>(__builtin_ctz(end_bit));
    const unsigned minus = (c.minus & start_bit) != 0 ? 1 : 0;
    const unsigned count = end - start - minus;
    // The digits moved to the top of the word, zeros before them: from one
    // to five of them where the value does not wrap (none after a sign
    // alone, which is no number).
    const std::uint32_t value = count - 1 > 4 ? 99'999
                                              : joined_digits((load_word(p + start + minus) ^ each_byte('0'))
                                                              << (8 * (8 - count)));
    wraps |= static_cast<std::uint32_t>(value > 32767 + minus);
    // Below 2^32: its 16 bits as narrow takes them.
    values[i] = signed_low16(value, minus != 0);
    texts.end[i] = end - first;
  }
  if (wraps != 0) return false;
  texts.line = p + first;
  const Lines line_ends = line_end != 0 ? 1 : 0;
  for (Lines& line_at : at) line_at = lines + line_ends;
  lines += line_ends;
  in.skip_to(p + __builtin_ctz(third_ends));
  return true;
}

}  // namespace abceval
