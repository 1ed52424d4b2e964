// abceval: asks for three whole numbers and prints three results.
//
// The dialogue, in order: prompt, read, evaluate, print, wait for a key, and
// an exit status that tells a short input or a failed write from a result.
#include <cstdint>

#include "console.hpp"
#include "evaluate.hpp"
#include "fixed.hpp"
#include "read_values.hpp"

using namespace abceval;

namespace {

void put_line(console::Output& out, float value) {
  char text[fixed_max];
  out.put({text, fixed(value, text)});
  out.put(console::line_end());
}

}  // namespace

int main() {
  console::Output out;
  out.put("enter the values for a,b,c:");

  console::Input in;
  const Values values = read_values(in.source());

  const std::int16_t a = values.a;
  const std::int16_t b = values.b;
  const std::int16_t c = values.c;
  const Results results = evaluate(a, b, c);
  const float t1 = results.t1;
  const float t2 = results.t2;
  const float t = results.t;

  put_line(out, t1);
  put_line(out, t2);
  put_line(out, t);

  console::wait_key();

  if (const int error = out.finish(); error != 0) {
    console::report_write_error(error);
    return 2;
  }
  return values.count == 3 ? 0 : 1;
}
