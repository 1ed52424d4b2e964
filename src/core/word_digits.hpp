// What the two scans that take a triple at once share: the joining of a
// word's digits and the rule for when a number's word is its value's text.
#pragma once

#include <cstdint>

#include "core/words.hpp"

namespace abceval {

// The value of the digits in x, each byte a digit's value (its byte less
// '0'), the digits at the top of the word, zeros before them, the first
// digit the lowest of them: joined pair by pair, bytes into 16-bit lanes
// of two digits, those into 32-bit lanes of four, those into one value of
// eight, each lane's upper part times 10, 100 or 10^4 added to its lower.
inline std::uint32_t joined_digits(std::uint64_t x) {
  x = ((x & each_byte(0x0F)) * (10 * 256 + 1)) >> 8;
  x = ((x & 0x00FF'00FF'00FF'00FFu) * (100 * 65536 + 1)) >> 16;
  x = ((x & 0x0000'FFFF'0000'FFFFu) * (10'000 * (std::uint64_t{1} << 32) + 1)) >> 32;
  return static_cast<std::uint32_t>(x);
}

// The count of a number's bytes that a row may show as written: its sign
// and digits where they are its value's text (no "+", no leading zero, not
// "-0", no wrap, so at most six), else 0. `value` is the digits' value,
// below 10^7; `sign` is 1 after a sign, `minus` 1 after a "-". In
// arithmetic: which it is follows the input, not a pattern a branch could
// learn.
inline unsigned shown_size(unsigned sign, unsigned minus, unsigned first_digit, unsigned count, std::uint32_t value) {
  const unsigned plus = sign ^ minus;
  const unsigned leading_zero = static_cast<unsigned>(first_digit == '0') & static_cast<unsigned>(count > 1);
  const unsigned minus_zero = minus & static_cast<unsigned>(value == 0);
  const unsigned wraps = static_cast<unsigned>(value > 32767 + minus);
  return (1 ^ (plus | leading_zero | minus_zero | wraps)) * (minus + count);
}

}  // namespace abceval
