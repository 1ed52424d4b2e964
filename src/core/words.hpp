// Eight bytes at once in one 64-bit word, for the scan of a number and the
// writing of its digits.
#pragma once

#include <cstdint>
#include <cstring>

// Where the machine's registers hold 64 bits and size does not come first
// (not the .com, not the page), a number's bytes are taken and written a
// word at a time; elsewhere a byte or a pair at a time, which is what the
// word forms are tested against. The first byte in memory is the word's
// lowest: every target here is little-endian, and a big-endian one would
// take the byte forms.
#if !defined(ABCEVAL_SIZE_FIRST) && UINTPTR_MAX > 0xFFFF'FFFFu && defined(__BYTE_ORDER__) && \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define ABCEVAL_BY_WORDS 1
#endif

namespace abceval {

inline std::uint64_t load_word(const void* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

inline void store_word(void* p, std::uint64_t w) { std::memcpy(p, &w, sizeof w); }

// The same byte in each of a word's eight.
constexpr std::uint64_t each_byte(std::uint8_t b) { return std::uint64_t{b} * 0x0101'0101'0101'0101u; }

}  // namespace abceval
