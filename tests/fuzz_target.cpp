// Arbitrary bytes through the reading, the arithmetic and the formatting,
// checking what must hold for every input: at most three values, results in
// their ranges, t2 the rounded root of its radicand, and three lines of the
// fixed-point shape.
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

bool is_whole(float v) { return static_cast<float>(static_cast<long long>(v)) == v; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteSource in(data, size);
  const Values v = read_values(in);
  require(v.count >= 0 && v.count <= 3);
  require((v.count >= 1 || v.a == 0) && (v.count >= 2 || v.b == 0) && (v.count == 3 || v.c == 0));

  const Results r = evaluate(v.a, v.b, v.c);
  const float t1 = reference::as_float(r.t1);
  const float t2 = reference::as_float(r.t2);
  const float t = reference::as_float(r.t);
  require(is_whole(t1) && t1 >= -32768.0f && t1 <= 32767.0f);
  require(t2 >= 0.0f && t2 <= 1859775360.0f && (t2 == 0.0f) == (v.a == 0 && v.b == 0 && v.c == 0));
  require(reference::is_rounded_root(round_to_double(radicand(v.a, v.b, v.c)), t2));
  require(t2 < 16777216.0f || (is_whole(t2) && static_cast<long long>(t2) % 2 == 0));
  require(t >= -1859808128.0f && t <= 32767.0f);
  require(reference::bits(t) == reference::bits(reference::rounded_difference(t1, t2)));
  require(reference::bits(t1) != 0x8000'0000u && reference::bits(t) != 0x8000'0000u);

  for (const float x : {t1, t2, t}) {
    const std::string text = fixed_text(x);
    require(has_fixed_shape(text));
    require((text[0] == '-') == (x < 0.0f));
  }
  return 0;
}
