// abceval: asks for three whole numbers and prints three results.
//
// The dialogue, in order: prompt, read, evaluate, print, wait for a key, and
// an exit status that tells a short input or a failed write from a result.
// With an argument, it answers --help or --version instead, or names what it
// does not understand.
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "cli/arguments.hpp"
#include "cli/statuses.hpp"
#include "console.hpp"
#include "core/evaluate.hpp"
#include "core/fixed.hpp"
#include "core/read_values.hpp"

using namespace abceval;

namespace {

void put_line(console::Output& out, Single value) {
  char text[fixed_max];
  out.put({text, fixed(value, text)});
  out.put(console::line_end());
}

// Writes text whose lines end in '\n' with the system's line ends.
void put_text(console::Output& out, std::string_view text) {
  std::size_t start = 0;
  for (std::size_t i = 0; i != text.size(); ++i) {
    if (text[i] == '\n') {
      out.put({text.data() + start, i - start});
      out.put(console::line_end());
      start = i + 1;
    }
  }
  out.put({text.data() + start, text.size() - start});
}

// One line on standard error, after the program's name.
void report(std::initializer_list<std::string_view> parts) {
  console::write_error("abceval: ");
  for (const std::string_view part : parts) console::write_error(part);
  console::write_error(console::line_end());
}

// Writes what the output holds; the status, or 2 when a write failed.
int finish(console::Output& out, int status) {
  if (const int error = out.finish(); error != 0) {
    report({"cannot write standard output: ", console::error_text(error)});
    return write_failed_status;
  }
  return status;
}

// --help, --version or a usage error, instead of the dialogue.
int answer(const Arguments& arguments) {
  if (arguments.request == Request::too_many_arguments) {
    report({"too many arguments (abceval --help tells the usage)"});
    return usage_status;
  }
  if (arguments.request == Request::usage_error) {
    report({"unknown argument '", arguments.offending, "' (abceval --help tells the usage)"});
    return usage_status;
  }
  console::Output out;
  if (arguments.request == Request::version) {
    out.put("abceval " ABCEVAL_VERSION);
    out.put(console::line_end());
  } else {
    put_text(out, usage_text(console::slash_help()));
    put_text(out, help_text());
    put_text(out, "\nThe manual: ");
    put_text(out, console::manual());
    out.put(console::line_end());
  }
  return finish(out, read_all_status);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) return answer(parse_arguments(argc, argv, console::slash_help()));

  console::Output out;
  out.put("enter the values for a,b,c:");

  console::Input in;
  const Values values = read_values(in.source());

  const std::int16_t a = values.a;
  const std::int16_t b = values.b;
  const std::int16_t c = values.c;
  const Results results = evaluate(a, b, c);
  const Single t1 = results.t1;
  const Single t2 = results.t2;
  const Single t = results.t;

  put_line(out, t1);
  put_line(out, t2);
  put_line(out, t);

  console::wait_key();

  return finish(out, values.count == 3 ? read_all_status : read_fewer_status);
}
