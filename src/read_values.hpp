// The three integers of the dialogue, read from a byte source.
#pragma once

#include <cstddef>
#include <cstdint>

namespace abceval {

// A stream of bytes with one byte of pushback. The bytes live in a buffer
// that a subclass refills; a byte just taken is still in that buffer, so
// giving it back is a step of the cursor and never a copy.
class ByteSource {
 public:
  ByteSource() = default;
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;
  virtual ~ByteSource() = default;

  // The next byte (0..255), or -1 once the input has ended.
  int get() {
    if (next_ == end_ && !fill()) return -1;
    return *next_++;
  }

  // Gives back the byte that get() returned last; -1 gives back nothing.
  void unget(int byte) {
    if (byte >= 0) --next_;
  }

 protected:
  // Points [first, last) at the next bytes, at least one of them; returns
  // false at the end of the input. Never called again once it returned false.
  virtual bool refill(const unsigned char*& first, const unsigned char*& last) = 0;

 private:
  bool fill();

  const unsigned char* next_ = nullptr;
  const unsigned char* end_ = nullptr;
  bool ended_ = false;
};

// A source over bytes held in memory.
class MemorySource final : public ByteSource {
 public:
  MemorySource(const void* data, std::size_t size) : data_(static_cast<const unsigned char*>(data)), size_(size) {}

 private:
  bool refill(const unsigned char*& first, const unsigned char*& last) override;

  const unsigned char* data_;
  std::size_t size_;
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
