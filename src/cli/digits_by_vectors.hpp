// eight_digits for two values at once, in the two halves of one SSE2
// register, for the rows of a batch on x86-64 (SSE2 is the baseline of
// every such processor). Integer instructions only: the test of the
// machine code reads the objects that take it.
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace abceval {

// eight_digits(a) and eight_digits(b), for a and b below 10^8: the same
// lanes as the word form's, each 64-bit half one value. Its four-digit
// halves, the high half in the low lane; each split at 100 into 16-bit
// lanes, and each of those at 10 into two bytes, the quotient below. The
// quotients by multiplication: u / 10^4 is (u * 0xD1B71759) >> 45 for every
// u below 2^32; x / 100 is (x * 5243) >> 19 for x below 10^4, and y / 10 is
// (y * 6554) >> 16 for y below 100 (both exact there: the factors exceed
// 2^19 / 100 and 2^16 / 10 by less than what would carry a remainder of
// 99 or 9 over the next multiple).
inline void eight_digits_twice(std::uint32_t a, std::uint32_t b, std::uint64_t& digits_a, std::uint64_t& digits_b) {
  const __m128i v = _mm_set_epi64x(static_cast<long long>(b), static_cast<long long>(a));
  const __m128i high = _mm_srli_epi64(_mm_mul_epu32(v, _mm_set1_epi32(static_cast<int>(0xD1B7'1759u))), 45);
  const __m128i low = _mm_sub_epi64(v, _mm_mul_epu32(high, _mm_set1_epi32(10'000)));
  const __m128i x = _mm_or_si128(high, _mm_slli_epi64(low, 32));
  const __m128i hundreds = _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(5243)), 3);
  const __m128i rest = _mm_sub_epi16(x, _mm_mullo_epi16(hundreds, _mm_set1_epi16(100)));
  const __m128i y = _mm_or_si128(hundreds, _mm_slli_epi32(rest, 16));
  const __m128i tens = _mm_mulhi_epu16(y, _mm_set1_epi16(6554));
  const __m128i ones = _mm_sub_epi16(y, _mm_mullo_epi16(tens, _mm_set1_epi16(10)));
  const __m128i z = _mm_or_si128(_mm_or_si128(tens, _mm_slli_epi16(ones, 8)), _mm_set1_epi8('0'));
  digits_a = static_cast<std::uint64_t>(_mm_cvtsi128_si64(z));
  digits_b = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(z, z)));
}

}  // namespace abceval
