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

// What a usage error says: `before`, then the argument it names (if it
// names one), `between`, the word before that argument (if it names that
// too), and `after`. Each word is quoted, escaped as a batch's words are.
struct Misuse {
  Request request;
  bool names_offending;
  std::string_view before, between;
  bool names_preceding;
  std::string_view after;
};

constexpr Misuse misuses[] = {
    {Request::unknown_argument, true, "unknown argument ", "", false, ""},
    {Request::not_a_number, true, "", " is not a whole number", false, ""},
    {Request::number_count, false, "give none or three numbers, not ", "", false, ""},
    {Request::wrong_count, false, "give three numbers or one option", "", false, ""},
    {Request::given_twice, true, "", " is given twice", false, ""},
    {Request::stands_alone, true, "", " stands alone", false, ""},
    {Request::option_out_of_place, true, "", " comes after ", true, ": options come first"},
    {Request::marker_out_of_place, true, "", " comes after ", true, ": it ends the options, which come first"},
    {Request::batch_with_numbers, false, "--batch reads its numbers from standard input, not from the arguments", "",
     false, ""},
    {Request::keep_going_without_batch, false, "--keep-going goes with --batch", "", false, ""},
    {Request::explain_without_numbers, false, "--explain goes with three numbers", "", false, ""},
};

// A word of the command line as an error line shows it: quoted, with what
// could play tricks on the terminal escaped, and marked where it is cut.
struct ShownWord {
  char room[quoted_room];
  Quoted quoted{};

  explicit ShownWord(std::string_view word) {
    if (word.data() != nullptr) quoted = quote_argument(word, console::shows_utf8() ? Charset::utf8 : Charset::code_page, room);
  }
};

// --help, --version or a usage error, instead of the dialogue.
int answer(const Arguments& arguments) {
  for (const Misuse& m : misuses) {
    if (m.request != arguments.request) continue;
    char digits[10];
    const ShownWord offending(m.names_offending ? arguments.offending : std::string_view{});
    const ShownWord preceding(m.names_preceding ? arguments.preceding : std::string_view{});
    const std::string_view count =
        m.request == Request::number_count ? decimal(static_cast<std::uint32_t>(arguments.numbers), digits) : "";
    const auto quote = [](bool named) { return named ? std::string_view{"'"} : std::string_view{}; };
    const auto mark = [](bool named, const ShownWord& w) { return named && w.quoted.cut ? cut_mark : std::string_view{}; };
    report({m.before, count, quote(m.names_offending), offending.quoted.text, quote(m.names_offending),
            mark(m.names_offending, offending), m.between, quote(m.names_preceding), preceding.quoted.text,
            quote(m.names_preceding), mark(m.names_preceding, preceding), m.after,
            " (abceval --help tells the usage)"});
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

  console::Output out;
  if (!given) out.put("enter the values for a,b,c:");

  Values values = arguments.values;
  console::Input in;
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
