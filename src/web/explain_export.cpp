// What the page's panel "How these values were reached" shows, from the
// program's own explanation (the one --explain writes): the values read from
// the bytes a run took in, read by the same rules (through the console's
// input, which the host feeds), and every step of their evaluation. The page
// calls this on an instance of its own that never runs the dialogue; no step
// here pauses.
#include <cstddef>
#include <cstdint>

#include "cli/explain.hpp"
#include "cli/quote.hpp"
#include "console.hpp"
#include "core/fixed.hpp"
#include "core/read_values.hpp"

namespace {

// The steps, each its text, a tab, the words of its rounding (empty where it
// has none), a tab, its kind's number (StepKind's order), and for each
// number its text names, in order, a tab and that number as data: its
// slot, its sign (1 for negative), m, e, its count of decimals and whether
// it is cut (1 where "..." follows it), in decimal, separated by commas
// (m * 2^e / 10^decimals); then a line feed. No step's text holds a tab or
// a line feed.
constexpr std::size_t step_count = 10;
constexpr std::size_t number_room = 1 + 1 + 1 + 1 + 20 + 1 + 6 + 1 + 2 + 1 + 1;
char steps[step_count * (abceval::step_room + 32 + abceval::step_numbers * (1 + number_room))];
std::size_t size = 0;

void add(std::string_view s) {
  for (const char ch : s) steps[size++] = ch;
}

// A whole number in decimal, with its sign.
void add_whole(std::int64_t n) {
  if (n < 0) add("-");
  char digits[abceval::whole_room];
  const auto magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  add({digits, abceval::whole_digits(magnitude, digits)});
}

// The values read as they were written, for a link that runs them again:
// how many were read, then for each its sign (1 after a "-"), whether its
// magnitude reached 2^32, and the magnitude below that.
std::uint32_t written[1 + 3 * 3];

}  // namespace

// The address of the steps, of the values read from the bytes a run took
// in; abceval_explain_size() is their length, and abceval_read_values()
// gives those values as they were written.
extern "C" __attribute__((export_name("abceval_explain"))) const char* abceval_explain() {
  abceval::console::Input in;
  const abceval::Values v = abceval::read_values(in.source());
  written[0] = static_cast<std::uint32_t>(v.count);
  for (int i = 0; i != 3; ++i) {
    written[1 + 3 * i] = v.written[i].sign == abceval::Sign::negative ? 1 : 0;
    written[2 + 3 * i] = v.written[i].saturation == abceval::Saturation::past ? 1 : 0;
    written[3 + 3 * i] = v.written[i].magnitude;
  }
  size = 0;
  abceval::explain(v, {[](void*, const abceval::Step& step) {
                         add(step.text);
                         add("\t");
                         add(abceval::mark_words(step.mark));
                         add("\t");
                         add_whole(static_cast<int>(step.kind));
                         for (unsigned i = 0; i != step.count; ++i) {
                           const abceval::StepNumber& n = step.numbers[i];
                           add("\t");
                           add_whole(n.slot);
                           add(n.negative ? ",1," : ",0,");
                           add_whole(static_cast<std::int64_t>(n.m));
                           add(",");
                           add_whole(n.e);
                           add(",");
                           add_whole(n.decimals);
                           add(n.cut ? ",1" : ",0");
                         }
                         add("\n");
                       },
                       nullptr});
  return steps;
}

extern "C" __attribute__((export_name("abceval_explain_size"))) std::size_t abceval_explain_size() { return size; }

// The address of the words of the values that abceval_explain read.
extern "C" __attribute__((export_name("abceval_read_values"))) const std::uint32_t* abceval_read_values() {
  return written;
}

namespace {

// A text the page shows from outside (what a link carries), made safe as
// the command line makes a word it names: its room, its length, and
// whether it was cut.
char quoted[abceval::quoted_room];
std::size_t quoted_size = 0;
bool quoted_cut = false;

}  // namespace

// The bytes the host serves, quoted as an argument of the command line is:
// what could play tricks on the screen (a control, a character that turns
// the text around or prints nothing) written as \xNN, at most 20
// characters. Its address; abceval_quote_size() is its length, and
// abceval_quote_cut() whether the text went on past it.
extern "C" __attribute__((export_name("abceval_quote"))) const char* abceval_quote() {
  abceval::console::Input in;
  abceval::ByteSource& source = in.source();
  // Twenty characters take at most 80 bytes, and the cut is seen at the next.
  char bytes[4 * abceval::quoted_characters + 4];
  std::size_t n = 0;
  for (int byte; n != sizeof bytes && (byte = source.get()) >= 0;) bytes[n++] = static_cast<char>(byte);
  char room[abceval::quoted_room];
  const abceval::Quoted q = abceval::quote_argument({bytes, n}, abceval::Charset::utf8, room);
  quoted_size = 0;
  for (const char ch : q.text) quoted[quoted_size++] = ch;
  quoted_cut = q.cut;
  return quoted;
}

extern "C" __attribute__((export_name("abceval_quote_size"))) std::size_t abceval_quote_size() { return quoted_size; }

extern "C" __attribute__((export_name("abceval_quote_cut"))) int abceval_quote_cut() { return quoted_cut ? 1 : 0; }
