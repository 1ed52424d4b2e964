#include "core/read_values.hpp"

#include "core/int16.hpp"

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
  // The negation, where due, in arithmetic: (m ^ ~0) - ~0 = -m, and m with 0.
  const std::uint32_t all = 0u - static_cast<std::uint32_t>(negative);
  return low16((number.magnitude ^ all) - all);
}

namespace {

// The scan in place, while the refill's bytes hold the whole number and the
// byte after it: the same steps as scan_number's below, with a pointer
// where it takes a byte at a time. It gives up (false, nothing taken, no
// line counted) where the bytes end before the number does, for the scan a
// byte at a time to go on across the refill, to the end or a failed read.
bool scan_in_place(ByteSource& in, std::uint32_t& lines, Scan& scan) {
  const unsigned char* p = in.first();
  const unsigned char* const end = in.last();
  std::uint32_t line_feeds = 0;
  for (; p != end && is_blank(*p); ++p) line_feeds += *p == '\n' ? 1 : 0;
  if (p == end) return false;
  // The sign taken in arithmetic, not by a branch: a batch's signs follow
  // no pattern a branch could learn.
  // (x - 1) >> 31 is 1 for x = 0 and 0 for 0 < x < 2^31: the compiler
  // keeps it arithmetic, where a comparison it would take as a branch.
  const unsigned first = *p;
  const unsigned minus = ((first ^ '-') - 1) >> 31;
  const unsigned signed_ = minus | ((first ^ '+') - 1) >> 31;
  const auto sign = static_cast<char>(first * signed_);
  p += signed_;
  if (p == end) return false;
  if (!is_digit(*p)) {
    scan = {Found::other, 0, sign, {}};
  } else {
    // Nine digits are below 10^9 < 2^32: no saturation to test among them.
    std::uint64_t magnitude = 0;
    const unsigned char* const nine = end - p > 9 ? p + 9 : end;
    for (unsigned digit; p != nine && (digit = static_cast<unsigned>(*p) - '0') < 10; ++p) {
      magnitude = magnitude * 10 + digit;
    }
    bool saturated = false;
    for (; p != end && is_digit(*p); ++p) {
      if (saturated) continue;
      magnitude = magnitude * 10 + static_cast<unsigned>(*p - '0');
      saturated = magnitude > 0xFFFF'FFFFu;
    }
    if (p == end) return false;
    const Written written{static_cast<std::uint32_t>(magnitude), saturated ? Saturation::past : Saturation::within,
                          static_cast<Sign>(minus)};
    scan = {Found::number, narrow(written), 0, written};
  }
  in.skip_to(p);
  lines += line_feeds;
  return true;
}

}  // namespace

Scan scan_number(ByteSource& in, std::uint32_t& lines) {
  Scan scan;
  if (scan_in_place(in, lines, scan)) return scan;
  int byte = in.get();
  for (; is_blank(byte); byte = in.get()) lines += byte == '\n' ? 1 : 0;
  if (byte < 0) return {in.error() != 0 ? Found::error : Found::end, 0, 0, {}};

  const char sign = byte == '-' || byte == '+' ? static_cast<char>(byte) : '\0';
  if (sign != '\0') byte = in.get();
  if (byte < 0 && in.error() != 0) return {Found::error, 0, 0, {}};
  if (!is_digit(byte)) {
    // Given back, so that a line feed that stopped it still ends its line.
    in.unget();
    return {Found::other, 0, sign, {}};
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
  if (in.error() != 0) return {Found::error, 0, 0, {}};

  const Written written{static_cast<std::uint32_t>(magnitude), saturated ? Saturation::past : Saturation::within,
                        sign == '-' ? Sign::negative : Sign::positive};
  return {Found::number, narrow(written), 0, written};
}

Values read_values(ByteSource& in) {
  Values v;
  std::int16_t* const slots[] = {&v.a, &v.b, &v.c};
  std::uint32_t lines = 0;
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
