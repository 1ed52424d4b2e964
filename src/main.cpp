// abceval: asks for three whole numbers and prints three results.
//
// The dialogue, in order: prompt, read, evaluate, print, wait for a key, and
// an exit status that tells a short input or a failed write from a result.
// Three numbers as arguments are evaluated as the dialogue's are, without
// prompt or wait, and --explain then shows every step of how; --batch evaluates every triple of standard input, one
// line each; --help and --version answer instead; anything else is named.
// A failed read or write is said, and ends the program with status 2.
#include <initializer_list>
#include <string_view>

#include "cli/arguments.hpp"
#include "cli/batch.hpp"
#include "cli/explain.hpp"
#include "cli/statuses.hpp"
#include "console.hpp"
#include "core/evaluate.hpp"
#include "core/read_values.hpp"

using namespace abceval;

namespace {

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

// The output as a sink of such text.
Sink text_to(console::Output& out) {
  return {[](void* context, std::string_view piece) { put_text(*static_cast<console::Output*>(context), piece); },
          &out};
}

// One line on standard error, after the program's name.
void report(std::initializer_list<std::string_view> parts) {
  console::write_error("abceval: ");
  for (const std::string_view part : parts) console::write_error(part);
  console::write_error(console::line_end());
}

// Writes what the output holds; the status, or 2 when a read (`read_error`)
// or a write failed. Each failure is said, the read's first.
int finish(console::Output& out, int status, int read_error = 0) {
  if (read_error != 0) {
    report({"cannot read standard input: ", console::error_text(read_error)});
    status = io_failed_status;
  }
  if (const int error = out.flush(); error != 0) {
    report({"cannot write standard output: ", console::error_text(error)});
    status = io_failed_status;
  }
  return status;
}

// What a usage error says, a pattern with slots: \1 stands for the
// argument it names, \2 for the word before that argument, \3 for the
// count of numbers given. Each word is quoted, escaped as a batch's words
// are, and marked where it is cut.
struct Misuse {
  Request request;
  const char* pattern;
};

constexpr Misuse misuses[] = {
    {Request::unknown_argument, "unknown argument \1"},
    {Request::not_a_number, "\1 is not a whole number"},
    {Request::number_count, "give none or three numbers, not \3"},
    {Request::wrong_count, "give three numbers or one option"},
    {Request::given_twice, "\1 is given twice"},
    {Request::stands_alone, "\1 stands alone"},
    {Request::option_out_of_place, "\1 comes after \2: options come first"},
    {Request::marker_out_of_place, "\1 comes after \2: it ends the options, which come first"},
    {Request::batch_with_numbers, "--batch reads its numbers from standard input, not from the arguments"},
    {Request::keep_going_without_batch, "--keep-going goes with --batch"},
    {Request::explain_without_numbers, "--explain goes with three numbers"},
};

// A word of the command line on standard error: quoted, with what could
// play tricks on the terminal escaped, and marked after its quotes where it
// is cut.
void write_word(std::string_view word) {
  char room[quoted_room];
  const Quoted quoted = quote_argument(word, console::shows_utf8() ? Charset::utf8 : Charset::code_page, room);
  console::write_error("'");
  console::write_error(quoted.text);
  console::write_error("'");
  if (quoted.cut) console::write_error(cut_mark);
}

// --help, --version or a usage error, instead of the dialogue.
int answer(const Arguments& arguments) {
  for (const Misuse& m : misuses) {
    if (m.request != arguments.request) continue;
    console::write_error("abceval: ");
    for (const char* p = m.pattern; *p != '\0'; ++p) {
      char digits[10];
      if (*p == '\1') {
        write_word(arguments.offending);
      } else if (*p == '\2') {
        write_word(arguments.preceding);
      } else if (*p == '\3') {
        console::write_error(decimal(static_cast<std::uint32_t>(arguments.numbers), digits));
      } else {
        // The pattern's text up to its next slot, in one write.
        const char* end = p;
        while (static_cast<unsigned char>(end[1]) > '\3') ++end;
        console::write_error({p, static_cast<std::size_t>(end - p + 1)});
        p = end;
      }
    }
    console::write_error(" (abceval --help tells the usage)");
    console::write_error(console::line_end());
    return usage_status;
  }
  console::Output out;
  if (arguments.request == Request::version) {
    put_text(out, "abceval " ABCEVAL_VERSION "\n");
  } else {
    for (const std::string_view piece :
         help_text(console::slash_help(), console::end_of_input_keys(), console::manual(),
                   console::help_fits_a_screen())
             .pieces) {
      put_text(out, piece);
    }
  }
  return finish(out, read_all_status);
}

// Every triple of standard input, one row each, and a line on standard error
// for each place the input went wrong. A terminal shows each row as it is
// made; a file, a pipe or another device gets them in large blocks, written
// also whenever the input pauses, and the rows before a line that tells of
// bad input are written before it.
int batch(const Arguments& arguments) {
  console::Output out(console::batch_buffer(), console::output_is_terminal());
  const Rows rows{[](void* context, std::string_view row) {
                    auto& o = *static_cast<console::Output*>(context);
                    o.put(row);
                    return !o.failed();
                  },
                  &out,
                  [](void* context, std::size_t size) { return static_cast<console::Output*>(context)->room(size); }};
  const Said said{[](void* context, std::string_view line) {
                    auto& o = *static_cast<console::Output*>(context);
                    if (o.flush() != 0) return false;
                    report({line});
                    return true;
                  },
                  &out};
  console::Input in;
  // The rows made so far go out before a read that would wait: each passes
  // on while its producer pauses.
  in.before_waiting([](void* context) { static_cast<console::Output*>(context)->flush(); }, &out);
  const BatchStyle style{console::line_end(), console::shows_utf8() ? Charset::utf8 : Charset::code_page,
                         arguments.exact ? Decimals::exact : Decimals::six, arguments.keep_going};
  const BatchOutcome outcome = run_batch(in.source(), rows, said, style);
  return finish(out, outcome.end == BatchEnd::bad_input ? read_fewer_status : read_all_status, outcome.error);
}

}  // namespace

int main(int argc, char** argv) {
  const Arguments arguments = parse_arguments(argc, argv, console::slash_help());
  if (arguments.request == Request::batch) return batch(arguments);
  const bool given = arguments.request == Request::values;
  if (arguments.request != Request::dialogue && !given) return answer(arguments);

  // Standard input is taken before the prompt is shown: lines a terminal
  // holds by then were typed, and echoed, before it.
  console::Input in;
  console::Output out;
  if (!given) out.put("enter the values for a,b,c:");

  Values values = arguments.values;
  if (!given) values = read_values(in.source());
  if (values.error != 0) return finish(out, read_fewer_status, values.error);

  const Results results = evaluate(values.a, values.b, values.c);

  // Nothing the terminal shows may stand before t1 on its line.
  if (!given && console::begin_key_wait(in)) out.put(console::line_end());
  char room[row_room];
  out.put(row_text(nullptr, results, arguments.exact ? Decimals::exact : Decimals::six, console::line_end(),
                   console::line_end(), room));
  // The steps after the results, after a blank line.
  if (arguments.explain) {
    out.put(console::line_end());
    explain_as_text(values, text_to(out));
  }

  const int wait_error = given ? 0 : console::wait_key(in);

  return finish(out, values.count == 3 ? read_all_status : read_fewer_status, wait_error);
}
