// The three integers of the dialogue, read from a byte source.
#pragma once

#include <cstddef>
#include <cstdint>

namespace abceval {

// A stream of bytes with one byte of pushback. The bytes live in a buffer
// that a refill function points it at; a byte just taken is still in that
// buffer, so giving it back is a step of the cursor and never a copy.
class ByteSource {
 public:
  // Points [first, last) at the next bytes, at least one of them; returns
  // false at the end of the input. Never called again once it returned false.
  using Refill = bool (*)(void* context, const unsigned char*& first, const unsigned char*& last);

  ByteSource(Refill refill, void* context) : refill_(refill), context_(context) {}

  // The bytes [data, data + size), and nothing after them.
  ByteSource(const void* data, std::size_t size)
      : next_(static_cast<const unsigned char*>(data)), end_(next_ + size), ended_(true) {}

  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;

  // The next byte (0..255), or -1 once the input has ended.
  int get() {
    if (next_ == end_ && !fill()) return -1;
    return *next_++;
  }

  // Gives back the byte that get() returned last; -1 gives back nothing.
  void unget(int byte) {
    if (byte >= 0) --next_;
  }

 private:
  bool fill();

  Refill refill_ = nullptr;
  void* context_ = nullptr;
  const unsigned char* next_ = nullptr;
  const unsigned char* end_ = nullptr;
  bool ended_ = false;
};

struct Values {
  std::int16_t a = 0;
  std::int16_t b = 0;
  std::int16_t c = 0;
  int count = 0;  // how many of a, b, c were read; the others hold 0
};

// The 16-bit value of one number, from the magnitude of its digits: the
// low 16 bits of the magnitude, or of its 32-bit two's-complement negation
// after a "-". A magnitude past 32 bits stands for 2^31 - 1, or -2^31 after
// a "-", so it reads as -1, or as 0 after a "-".
std::int16_t narrow(std::uint32_t magnitude, bool saturated, bool negative);

// Reads up to three integers, stopping at the end of the input or at the
// first thing that cannot start one. The byte that ends the third number
// stays unread, and nothing after it is taken in.
Values read_values(ByteSource& in);

}  // namespace abceval
