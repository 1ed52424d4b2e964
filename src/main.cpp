// abceval: asks for three whole numbers and prints three results.
//
// The dialogue, in order: prompt, read, evaluate, print, wait for a key, and
// an exit status that tells a short input or a failed write from a result.
// Three numbers as arguments are evaluated as the dialogue's are, without
// prompt or wait; --batch evaluates every triple of standard input, one
// line each; --help and --version answer instead; anything else is named.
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

// t1, t2 and t, each after the one before and `between`, then the line end:
// one put, so one write on a terminal.
void put_results(console::Output& out, const Results& r, std::string_view between) {
  char text[3 * (fixed_max + 2)];
  std::size_t n = 0;
  const Single values[] = {r.t1, r.t2, r.t};
  const std::string_view end = console::line_end();
  for (int i = 0; i != 3; ++i) {
    n += fixed(values[i], text + n);
    for (const char ch : i == 2 ? end : between) text[n++] = ch;
  }
  out.put({text, n});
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

// What a usage error says, around the argument it names (if any).
struct Misuse {
  Request request;
  std::string_view before, after;
};

constexpr Misuse misuses[] = {
    {Request::unknown_argument, "unknown argument '", "'"},
    {Request::not_a_number, "'", "' is not a whole number"},
    {Request::wrong_count, "give three numbers or one option", ""},
};

// --help, --version or a usage error, instead of the dialogue.
int answer(const Arguments& arguments) {
  for (const Misuse& m : misuses) {
    if (m.request != arguments.request) continue;
    report({m.before, arguments.offending, m.after, " (abceval --help tells the usage)"});
    return usage_status;
  }
  console::Output out;
  if (arguments.request == Request::version) {
    put_text(out, "abceval " ABCEVAL_VERSION "\n");
  } else {
    const Help& h = help(console::slash_help());
    for (int i = 0; i != 6; ++i) {
      put_text(out, h.pieces[i]);
      if (i == 2) put_text(out, console::end_of_input_keys());
    }
    put_text(out, console::manual());
    out.put(console::line_end());
  }
  return finish(out, read_all_status);
}

// The decimal digits of n.
std::string_view decimal(std::uint32_t n, char (&digits)[10]) {
  std::size_t at = sizeof digits;
  do {
    digits[--at] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  return {digits + at, sizeof digits - at};
}

// What stands in the input where a number was expected (after the sign
// taken, if any), up to the next blank: no more of it than a character
// that starts within 20 bytes, a control byte written as \xNN.
std::string_view word_at(ByteSource& in, char sign, char (&word)[32]) {
  std::size_t n = 0;
  for (int byte = sign != '\0' ? sign : in.get();
       byte > ' ' || (byte >= 0 && byte != ' ' && (byte < '\t' || byte > '\r')); byte = in.get()) {
    // A UTF-8 character's continuation bytes (three at most) are not cut from it.
    if (n >= 20 && ((byte & 0xC0) != 0x80 || n >= 24)) break;
    if (byte < ' ' || byte == 0x7F) {
      word[n++] = '\\';
      word[n++] = 'x';
      word[n++] = "0123456789abcdef"[byte >> 4];
      byte = "0123456789abcdef"[byte & 15];
    }
    word[n++] = static_cast<char>(byte);
  }
  return {word, n};
}

// Every triple of standard input, one line each: t1, t2 and t separated by
// tabs. A terminal's output shows each line as it is made; a file's or a
// pipe's goes out in large blocks.
int batch() {
  console::Output out(console::batch_buffer());
  console::Input in;
  std::uint32_t lines = 0;
  for (;;) {
    std::int16_t v[3] = {};
    int read = 0;
    Scan scan{};
    for (; read != 3; ++read) {
      scan = scan_number(in.source(), lines);
      if (scan.found != Found::number) break;
      v[read] = scan.value;
    }
    if (read != 3) {
      if (scan.found == Found::end && read == 0) return finish(out, read_all_status);
      const int status = finish(out, read_fewer_status);
      if (status != read_fewer_status) return status;
      if (scan.found == Found::end) {
        const char count[] = {static_cast<char>('0' + read), '\0'};
        report({"the input ends after ", count, " of a triple's 3 values"});
      } else {
        char digits[10];
        char word[32];
        report(
            {"line ", decimal(lines + 1, digits), ": '", word_at(in.source(), scan.sign, word), "' is not a number"});
      }
      return status;
    }
    put_results(out, evaluate(v[0], v[1], v[2]), "\t");
    if (out.failed()) return finish(out, read_all_status);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const Arguments arguments = parse_arguments(argc, argv, console::slash_help());
  if (arguments.request == Request::batch) return batch();
  const bool given = arguments.request == Request::values;
  if (arguments.request != Request::dialogue && !given) return answer(arguments);

  console::Output out;
  if (!given) out.put("enter the values for a,b,c:");

  Values values = arguments.values;
  console::Input in;
  if (!given) values = read_values(in.source());

  const std::int16_t a = values.a;
  const std::int16_t b = values.b;
  const std::int16_t c = values.c;
  const Results results = evaluate(a, b, c);
  const Single t1 = results.t1;
  const Single t2 = results.t2;
  const Single t = results.t;

  put_results(out, {t1, t2, t}, console::line_end());

  if (!given) console::wait_key();

  return finish(out, values.count == 3 ? read_all_status : read_fewer_status);
}
