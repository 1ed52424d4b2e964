// Arbitrary bytes through the reading, the arithmetic and the formatting,
// checking what must hold for every input: at most three values, results in
// their ranges, t2 the rounded root of its radicand, and three lines of the
// fixed-point shape.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "evaluate.hpp"
#include "read_values.hpp"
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
  require(is_whole(r.t1) && r.t1 >= -32768.0f && r.t1 <= 32767.0f);
  require(r.t2 >= 0.0f && r.t2 <= 1859775360.0f && (r.t2 == 0.0f) == (v.a == 0 && v.b == 0 && v.c == 0));
  require(reference::is_rounded_root(round_to_double(radicand(v.a, v.b, v.c)), r.t2));
  require(r.t2 < 16777216.0f || (is_whole(r.t2) && static_cast<long long>(r.t2) % 2 == 0));
  require(r.t >= -1859808128.0f && r.t <= 32767.0f);
  require(reference::bits(r.t) == reference::bits(reference::rounded_difference(r.t1, r.t2)));
  require(reference::bits(r.t1) != 0x8000'0000u && reference::bits(r.t) != 0x8000'0000u);

  for (const float x : {r.t1, r.t2, r.t}) {
    const std::string text = fixed_text(x);
    require(has_fixed_shape(text));
    require((text[0] == '-') == (x < 0.0f));
  }
  return 0;
}
