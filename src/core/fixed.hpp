// The fixed-point text of one value: sign, integer part, six decimals.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/single.hpp"

namespace abceval {

// Writes the decimal digits of n into out (at least 10 bytes, not
// terminated) and returns their count: two digits a step in 32-bit
// arithmetic, which the 16-bit build divides in one instruction, each
// written in place from the last back.
std::size_t decimal_digits(std::uint32_t n, char* out);

// Room for the longest text: a sign, 20 integer digits, the point and six decimals.
inline constexpr std::size_t fixed_max = 28;

// Writes v into out (at least fixed_max bytes, not terminated) and returns
// the length. The decimals are the exact value rounded to a multiple of
// 10^-6, ties to even; the text starts with "-" when the sign bit is set.
// v must be finite with |v| < 2^64.
std::size_t fixed(Single v, char* out);

// Room for the longest exact text of a value the program makes: a sign, 10
// integer digits (below 2^32), the point and 23 decimals.
inline constexpr std::size_t exact_max = 35;

// Writes v's exact decimal value into out (at least exact_max bytes, not
// terminated) and returns the length: the fixed-point text with every
// decimal the value has, and at least six. v must be finite with
// |v| < 2^32 and a multiple of 2^-23, as every value the program makes is.
std::size_t exact(Single v, char* out);

}  // namespace abceval
