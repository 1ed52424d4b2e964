// What the two ways of a batch share: the parts of a row, and the triple
// read number by number with what it says of bad input. Each build takes
// one way, in a file of its own, behind the one run_batch: by words
// (batch_by_words.cpp, the 64-bit builds: triples taken at once from the
// bytes read, a block at a time, their rows held and put together), or by
// bytes (batch_by_bytes.cpp, the .com and the page, where size comes
// first: a number at a time, each row put as it is made).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "cli/batch.hpp"

namespace abceval {

// A separator of one byte or two at room + n: both bytes written, and as
// many kept; n moves past them. A row's room holds the second byte even
// after the last separator.
inline void put_separator(std::string_view s, char* room, std::size_t& n) {
  room[n] = s[0];
  room[n + 1] = s[s.size() - 1];
  n += s.size();
}

// A value at room + n, followed by `between`.
inline void put_value(std::int16_t v, std::string_view between, char* room, std::size_t& n) {
  // The sign written always and kept only for a negative value: the signs
  // of a batch's values follow no pattern a branch could learn.
  room[n] = '-';
  n += v < 0 ? 1u : 0u;
  n += short_decimal_digits(static_cast<std::uint32_t>(v < 0 ? -v : v), room + n);
  put_separator(between, room, n);
}

// t1, t2 and t at room + n, `between` after the first two and `end` after
// the last.
inline void put_results(const Results& r, Decimals decimals, std::string_view between, std::string_view end, char* room,
                        std::size_t& n) {
  const Single results[] = {r.t1, r.t2, r.t};
  for (int i = 0; i != 3; ++i) {
    n += decimals == Decimals::exact ? exact(results[i], room + n) : fixed(results[i], room + n);
    put_separator(i == 2 ? end : between, room, n);
  }
}

// A line that tells of bad input, made from its parts; they fit its room by
// its size.
struct Message {
  char text[batch_message_room];
  std::size_t size = 0;

  Message(std::initializer_list<std::string_view> parts) {
    for (const std::string_view part : parts) add(part);
  }
  ABCEVAL_ONE_COPY void add(std::string_view part) {
    for (const char ch : part) text[size++] = ch;
  }
  operator std::string_view() const { return {text, size}; }
};

// What a batch has read: the line ends counted, whether a line was bad,
// and what was taken of a word that turned out no number.
struct BatchState {
  Lines lines = 0;
  bool bad = false;
  Taken taken;
};

// The outcome, with a failed read's error number.
inline BatchOutcome batch_outcome(const ByteSource& in, BatchEnd end) {
  return {end, end == BatchEnd::read_error ? in.error() : 0};
}

// What a read of a triple number by number came to: its values; bad input
// said and its line dropped, to read on past it; or the batch's end.
enum class Step : std::uint8_t { triple, again, ended };

// The next triple read number by number, as the scans of numbers take its
// values: `triple`, with the values in `v`; `again` where bad input the
// batch goes on past was said and the triple begun dropped with the rest of
// its line; `ended`, with the batch's outcome: the input's end (bad_input
// if a line was bad before), a failed read, the input's end inside a
// triple, bad input where the batch stops at it, or a line about it that
// could not be written. Inline in each way's run_batch, its one caller.
[[gnu::always_inline]] inline Step read_triple(ByteSource& in, BatchState& state, Said said, const BatchStyle& style,
                                               std::int16_t (&v)[3], BatchOutcome& outcome) {
  const auto stop = [&](BatchEnd end) {
    outcome = batch_outcome(in, end);
    return Step::ended;
  };
  int read = 0;
  Scan scan{};
  Lines at[3] = {};  // the line of each value, counted from 0: a store, not a branch
  for (; read != 3; ++read) {
    scan = scan_number(in, state.lines, &state.taken);
    if (scan.found != Found::number) break;
    v[read] = scan.value;
    at[read] = state.lines;
  }
  if (read == 3) return Step::triple;
  if (scan.found == Found::error) return stop(BatchEnd::read_error);
  char digits[whole_room];
  if (scan.found == Found::end) {
    if (read == 0) return stop(state.bad ? BatchEnd::bad_input : BatchEnd::input_end);
    // Said at the line where the triple began.
    const char count = static_cast<char>('0' + read);
    const bool said_it = said.say(
        said.context,
        Message{
            "line ", decimal(at[0] + 1, digits), ": the input ends after ", {&count, 1}, " of a triple's 3 values"});
    return stop(said_it ? BatchEnd::bad_input : BatchEnd::write_error);
  }
  char word[quoted_room];
  const Quoted quoted = quote_word(in, {state.taken.bytes, state.taken.size}, style.charset, word, state.taken.more);
  // The word may go on past the failed read: the failure is what to say.
  if (in.error() != 0) return stop(BatchEnd::read_error);
  state.bad = true;
  Message line{"line ",           decimal(state.lines + 1, digits), ": '", quoted.text, "'", quoted.cut ? cut_mark : "",
               " is not a number"};
  // Going on, the values of the triple begun that stood on an earlier line
  // are dropped with the bad word: said, as they were read, each group
  // with the line it stood on. (Those on the bad word's own line go with
  // the rest of that line.)
  if (style.keep_going && read != 0 && at[0] != state.lines) {
    for (int i = 0; i != read && at[i] != state.lines; ++i) {
      line.add(i == 0 ? "; " : at[i] == at[i - 1] ? " " : " and ");
      if (v[i] < 0) line.add("-");
      char value[10];
      line.add(decimal(static_cast<std::uint32_t>(v[i] < 0 ? -v[i] : v[i]), value));
      // The line after the last value of a group.
      if (i + 1 == read || at[i + 1] != at[i]) {
        line.add(" from line ");
        line.add(decimal(at[i] + 1, digits));
      }
    }
    line.add(" dropped with it");
  }
  if (!said.say(said.context, line)) return stop(BatchEnd::write_error);
  if (!style.keep_going) return stop(BatchEnd::bad_input);
  // The rest of the line goes with the triple begun. Its line end is left
  // for the next scan, which counts a CR LF as one.
  int byte = in.get();
  while (byte >= 0 && byte != '\n' && byte != '\r') byte = in.get();
  if (byte < 0 && in.error() != 0) return stop(BatchEnd::read_error);
  in.unget();
  return Step::again;
}

}  // namespace abceval
