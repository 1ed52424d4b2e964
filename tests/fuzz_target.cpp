// Arbitrary bytes through the reading, the arithmetic and the formatting,
// checking what must hold for every input: the values and the count that a
// reader of the input rules, written apart from the program's, finds; the
// byte after the third value left unread; t1 the wrapped pair sum, t2 the
// rounded root of the radicand, t the rounded difference, none of them
// negative zero; and three lines of the fixed-point shape.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/evaluate.hpp"
#include "core/read_values.hpp"
#include "reference.hpp"
#include "text.hpp"

using namespace abceval;

namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

// -?(0|[1-9][0-9]*)\.[0-9]{6}
bool has_fixed_shape(const std::string& s) {
  if (s.empty()) return false;
  const std::size_t i = s[0] == '-' ? 1 : 0;
  const std::size_t point = s.find('.');
  if (point == std::string::npos || point == i || s.size() != point + 7) return false;
  if (s[i] == '0' && point != i + 1) return false;
  for (std::size_t j = i; j != s.size(); ++j) {
    if (j != point && (s[j] < '0' || s[j] > '9')) return false;
  }
  return true;
}

// x reduced modulo 2^16 into -32768..32767.
int wrap16(long long x) {
  const long long low = ((x % 65536) + 65536) % 65536;
  return static_cast<int>(low >= 32768 ? low - 65536 : low);
}

struct ModelRead {
  int values[3] = {0, 0, 0};  // those not read stay 0
  int count = 0;
  std::size_t end = 0;  // where the third value's digits end
};

// The input rules as they are written, with no state carried from digit to
// digit: blanks, a sign, the run of digits as a whole. A number of 2^32 or
// more reads as 2^31 - 1, or -2^31 after a "-"; the value kept is the
// number's low 16 bits.
ModelRead read_by_the_rules(const std::uint8_t* data, std::size_t size) {
  const auto is_blank = [](std::uint8_t byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r';
  };
  const auto is_digit = [](std::uint8_t byte) { return byte >= '0' && byte <= '9'; };
  ModelRead r;
  std::size_t i = 0;
  for (; r.count != 3; ++r.count) {
    while (i != size && is_blank(data[i])) ++i;
    const bool minus = i != size && data[i] == '-';
    if (i != size && (data[i] == '-' || data[i] == '+')) ++i;
    std::size_t first = i;
    while (i != size && is_digit(data[i])) ++i;
    if (i == first) break;
    while (first + 1 != i && data[first] == '0') ++first;
    const std::string digits(data + first, data + i);
    // Ten digits or fewer, leading zeros gone: below 2^32 unless ten that
    // compare at least as great as 2^32's own.
    const bool huge = digits.size() > 10 || (digits.size() == 10 && digits >= "4294967296");
    long long number = 0;
    if (huge) {
      number = minus ? -2147483648LL : 2147483647LL;
    } else {
      number = std::stoll(digits);
      if (minus) number = -number;
    }
    r.values[r.count] = wrap16(number);
  }
  r.end = i;
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteSource in(data, size);
  const Values v = read_values(in);
  const ModelRead want = read_by_the_rules(data, size);
  require(v.count == want.count);
  require(v.a == want.values[0] && v.b == want.values[1] && v.c == want.values[2]);
  // Nothing after the third value is taken in.
  if (v.count == 3) require(in.get() == (want.end == size ? -1 : data[want.end]));

  const Results r = evaluate(v.a, v.b, v.c);
  const float t1 = reference::as_float(r.t1);
  const float t2 = reference::as_float(r.t2);
  const float t = reference::as_float(r.t);
  const long long pair_sum =
      2 * (static_cast<long long>(v.a) * v.b + static_cast<long long>(v.b) * v.c + static_cast<long long>(v.c) * v.a);
  require(t1 == static_cast<float>(wrap16(pair_sum)));
  require(reference::is_rounded_root(reference::rounded_radicand(v.a, v.b, v.c), t2));
  require(reference::bits(t) == reference::bits(reference::rounded_difference(t1, t2)));
  require(reference::bits(t1) != 0x8000'0000u && reference::bits(t) != 0x8000'0000u);

  for (const float x : {t1, t2, t}) {
    const std::string text = fixed_text(x);
    require(has_fixed_shape(text));
    require((text[0] == '-') == (x < 0.0f));
  }
  return 0;
}
