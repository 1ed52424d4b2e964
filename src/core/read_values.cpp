#include "core/read_values.hpp"

#include "core/int16.hpp"

namespace abceval {

bool ByteSource::fill() {
  if (ended_) return false;
  if (refill_ == nullptr || !refill_(context_, next_, end_)) {
    ended_ = true;
    next_ = end_;
    return false;
  }
  return true;
}

namespace {

// Space, tab, line feed, vertical tab, form feed and carriage return; no
// other byte, whatever the locale says.
bool is_space(int byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }

bool is_digit(int byte) { return byte >= '0' && byte <= '9'; }

// One number: white space, an optional sign, one or more digits. Returns
// false when no number starts here. Either way the byte that ended the
// attempt is given back, so a line feed that stopped it still ends its line.
bool read_one(ByteSource& in, std::int16_t& value) {
  int byte = in.get();
  while (is_space(byte)) byte = in.get();

  const Sign sign = byte == '-' ? Sign::negative : Sign::positive;
  if (byte == '-' || byte == '+') byte = in.get();
  if (!is_digit(byte)) {
    in.unget();
    return false;
  }

  // magnitude < 2^32 until saturated, and then kept: the digits after are
  // only passed over, so a number of any length takes constant memory.
  std::uint64_t magnitude = 0;
  bool saturated = false;
  for (; is_digit(byte); byte = in.get()) {
    if (saturated) continue;
    magnitude = magnitude * 10 + static_cast<unsigned>(byte - '0');
    saturated = magnitude > 0xFFFF'FFFFu;
  }
  in.unget();

  value = narrow(static_cast<std::uint32_t>(magnitude), saturated ? Saturation::past : Saturation::within, sign);
  return true;
}

}  // namespace

std::int16_t narrow(std::uint32_t magnitude, Saturation saturation, Sign sign) {
  const bool negative = sign == Sign::negative;
  if (saturation == Saturation::past) return negative ? std::int16_t{0} : std::int16_t{-1};
  return low16(negative ? 0u - magnitude : magnitude);
}

Values read_values(ByteSource& in) {
  Values v;
  std::int16_t* const slots[] = {&v.a, &v.b, &v.c};
  for (std::int16_t* slot : slots) {
    if (!read_one(in, *slot)) break;
    ++v.count;
  }
  return v;
}

}  // namespace abceval
