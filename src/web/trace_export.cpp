// What the page's panel "How these values were reached" shows, from the
// program's own core: the values read from the bytes a run took in, read by
// the same rules (through the console's input, which the host feeds), and
// every step of their evaluation. The page calls these on an instance of its
// own that never runs the dialogue; no step here pauses.
#include <cstdint>

#include "console.hpp"
#include "core/read_values.hpp"
#include "core/trace.hpp"

namespace {

// The words the page reads, in this order; each a 64-bit integer, the
// single-precision values as their bits.
std::int64_t words[16];

}  // namespace

extern "C" __attribute__((export_name("abceval_trace"))) const std::int64_t* abceval_trace() {
  abceval::console::Input in;
  const abceval::Values v = abceval::read_values(in.source());
  const abceval::Trace t = abceval::trace(v.a, v.b, v.c);
  const std::int64_t values[] = {
      v.count,
      v.a,
      v.b,
      v.c,
      t.pair_sum,
      t.wrapped_sum,
      static_cast<std::int64_t>(t.radicand),
      static_cast<std::int64_t>(t.rounded_radicand),
      t.rounding_moved,
      t.root_below.bits,
      t.root_above.bits,
      static_cast<std::int64_t>(t.root_place),
      t.difference,
      t.results.t1.bits,
      t.results.t2.bits,
      t.results.t.bits,
  };
  static_assert(sizeof values == sizeof words);
  for (int i = 0; i != 16; ++i) words[i] = values[i];
  return words;
}

// The root of d rounded once to single precision, as the program takes it,
// for a radicand that the page worked out otherwise.
extern "C" __attribute__((export_name("abceval_rounded_root"))) std::uint32_t abceval_rounded_root(std::uint64_t d) {
  return abceval::rounded_root(d).bits;
}
