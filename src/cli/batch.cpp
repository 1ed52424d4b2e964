#include "cli/batch.hpp"

#include <initializer_list>

#include "core/expect.hpp"
#if defined(ABCEVAL_BY_VECTORS)
#include "cli/digits_by_vectors.hpp"
#endif

namespace abceval {

namespace {

// row_text, inline where a batch makes its rows.
[[gnu::always_inline]] inline std::string_view make_row(const std::int16_t* values, const Results& r, Decimals decimals,
                                                        std::string_view between, std::string_view end, char* room,
                                                        [[maybe_unused]] const ValueTexts* texts) {
  ABCEVAL_EXPECT(between.size() >= 1 && between.size() <= 2 && end.size() >= 1 && end.size() <= 2);
  std::size_t n = 0;
  // A separator of one byte or two: both bytes written, and as many kept.
  // The room holds the second byte even after the last separator.
  const auto put = [&room, &n](std::string_view s) {
    room[n] = s[0];
    room[n + 1] = s[s.size() - 1];
    n += s.size();
  };
#if defined(ABCEVAL_BY_WORDS)
  if (texts != nullptr && texts->line != nullptr && between.size() == 1) {
    // The line as it was written, in four stores, each word's blank then
    // made the separator.
    for (std::size_t i = 0; i != 4; ++i) store_word(room + 8 * i, load_word(texts->line + 8 * i));
    for (const unsigned at : texts->end) room[at] = between[0];
    n = texts->end[2] + 1;
    values = nullptr;
  }
#endif
  if (values != nullptr) {
    for (int i = 0; i != 3; ++i) {
#if defined(ABCEVAL_BY_WORDS)
      if (texts != nullptr && texts->line == nullptr && texts->size[i] != 0) {
        // Its text as it was written, in one store.
        store_word(room + n, texts->bytes[i]);
        n += texts->size[i];
        put(between);
        continue;
      }
#endif
      // The sign written always and kept only for a negative value: the
      // signs of a batch's values follow no pattern a branch could learn.
      const int v = values[i];
      room[n] = '-';
      n += v < 0 ? 1u : 0u;
      n += short_decimal_digits(static_cast<std::uint32_t>(v < 0 ? -v : v), room + n);
      put(between);
    }
  }
#if defined(ABCEVAL_BY_VECTORS)
  // Three whole values, as nearly every row's are: their digits as fixed
  // writes them, the eight after any above 10^8 for two of them at once.
  Whole whole[3];
  const bool whole_t1 = whole_value(r.t1, whole[0]);
  const bool whole_t2 = whole_value(r.t2, whole[1]);
  const bool whole_t = whole_value(r.t, whole[2]);
  if (decimals == Decimals::six && whole_t1 && whole_t2 && whole_t) {
    std::uint32_t high[3];
    std::uint64_t eight[3];
    for (int i = 0; i != 3; ++i) high[i] = whole[i].magnitude / 100'000'000u;
    const auto low = [&](int i) { return whole[i].magnitude - high[i] * 100'000'000u; };
    eight[0] = eight_digits(low(0));
    eight_digits_twice(low(1), low(2), eight[1], eight[2]);
    for (int i = 0; i != 3; ++i) {
      room[n] = '-';
      n += whole[i].negative ? 1 : 0;
      n += digits_from_parts(whole[i].magnitude, high[i], eight[i], room + n);
      store_word(room + n, load_word(".000000"));
      n += 7;
      put(i == 2 ? end : between);
    }
    return {room, n};
  }
#endif
  const Single results[] = {r.t1, r.t2, r.t};
  for (int i = 0; i != 3; ++i) {
    n += decimals == Decimals::exact ? exact(results[i], room + n) : fixed(results[i], room + n);
    put(i == 2 ? end : between);
  }
  return {room, n};
}

}  // namespace

std::string_view row_text(const std::int16_t* values, const Results& r, Decimals decimals, std::string_view between,
                          std::string_view end, char* room, const ValueTexts* texts) {
  return make_row(values, r, decimals, between, end, room, texts);
}

std::string_view decimal(std::uint32_t n, char (&digits)[10]) { return {digits, decimal_digits(n, digits)}; }

std::string_view decimal(std::uint64_t n, char (&digits)[whole_room]) { return {digits, whole_digits(n, digits)}; }

namespace {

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

}  // namespace

BatchOutcome run_batch(ByteSource& in, Rows out, Said said, const BatchStyle& style) {
  Lines lines = 0;
  bool bad = false;
  // The outcome, with a failed read's error number.
  const auto ended = [&in](BatchEnd end) { return BatchOutcome{end, end == BatchEnd::read_error ? in.error() : 0}; };
  Taken taken;
#if defined(ABCEVAL_BY_WORDS)
  // Rows made in place, in the room `out.room` gives for many at once, are
  // held there and put together: when the room is used up, and before any
  // read that may wait, any line that tells of bad input and the end. (The
  // other builds, which read a number at a time, put each row as it is made.)
  char* held_at = nullptr;
  std::size_t held = 0;
  std::size_t held_room = 0;
  const auto put_held = [&]() {
    const bool put = held == 0 || out.put(out.context, {held_at, held});
    held_at = nullptr;
    held = 0;
    held_room = 0;
    return put;
  };
#endif
#if defined(ABCEVAL_BY_WORDS)
  // A row, in the held room where `out` gives one, else put on its own.
  const auto put_row = [&](const std::int16_t* values, const Results& results, const ValueTexts* shown) {
    if (out.room != nullptr && held_room - held < row_room) {
      if (!put_held()) return false;
      held_at = out.room(out.context, rows_held * row_room);
      held_room = held_at != nullptr ? rows_held * row_room : 0;
    }
    if (held_at != nullptr) {
      held += make_row(values, results, style.decimals, "\t", style.line_end, held_at + held, shown).size();
      return true;
    }
    char own[row_room];
    return out.put(out.context, make_row(values, results, style.decimals, "\t", style.line_end, own, shown));
  };
#endif
  for (;;) {
    std::int16_t v[3] = {};
    int read = 0;
    Scan scan{};
    Lines at[3] = {};  // the line of each value, counted from 0: a store, not a branch
#if defined(ABCEVAL_BY_WORDS)
    // Nearly every triple at once, from the bytes already read, with the
    // values' texts as written (on x86-64 from one look at its line
    // first), a block of them at a time: the triples taken, then their
    // results, then their rows, each stage's code a loop of its own. No
    // read comes between, so the texts' bytes stay where they were read.
    {
      constexpr int block = 16;
      std::int16_t values[block][3];
      ValueTexts texts[block];
      int count = 0;
      for (; count != block; ++count) {
        Lines unused[3];
#if defined(ABCEVAL_BY_VECTORS)
        if (scan_triple_by_vectors(in, lines, values[count], unused, texts[count])) continue;
#endif
        if (!scan_triple(in, lines, values[count], unused, &texts[count])) break;
      }
      if (count != 0) {
        Results results[block];
        for (int i = 0; i != count; ++i) results[i] = evaluate(values[i][0], values[i][1], values[i][2]);
        for (int i = 0; i != count; ++i) {
          if (!put_row(values[i], results[i], &texts[i])) return ended(BatchEnd::write_error);
        }
        continue;
      }
    }
    // Any other the number-by-number way, which may read.
    if (!put_held()) return ended(BatchEnd::write_error);
#endif
    for (; read != 3; ++read) {
      scan = scan_number(in, lines, &taken);
      if (scan.found != Found::number) break;
      v[read] = scan.value;
      at[read] = lines;
    }
    if (read == 3) {
      const Results results = evaluate(v[0], v[1], v[2]);
#if defined(ABCEVAL_BY_WORDS)
      if (!put_row(v, results, nullptr)) return ended(BatchEnd::write_error);
#else
      char own[row_room];
      char* const given = out.room != nullptr ? out.room(out.context, row_room) : nullptr;
      char* const room = given != nullptr ? given : own;
      if (!out.put(out.context, row_text(v, results, style.decimals, "\t", style.line_end, room))) {
        return ended(BatchEnd::write_error);
      }
#endif
      continue;
    }
    if (scan.found == Found::error) return ended(BatchEnd::read_error);
    char digits[whole_room];
    if (scan.found == Found::end) {
      if (read == 0) return ended(bad ? BatchEnd::bad_input : BatchEnd::input_end);
      // Said at the line where the triple began.
      const char count = static_cast<char>('0' + read);
      const bool said_it = said.say(said.context, Message{"line ", decimal(at[0] + 1, digits), ": the input ends after ",
                                                          {&count, 1}, " of a triple's 3 values"});
      return ended(said_it ? BatchEnd::bad_input : BatchEnd::write_error);
    }
    char word[quoted_room];
    const Quoted quoted = quote_word(in, {taken.bytes, taken.size}, style.charset, word, taken.more);
    // The word may go on past the failed read: the failure is what to say.
    if (in.error() != 0) return ended(BatchEnd::read_error);
    bad = true;
    Message line{"line ", decimal(lines + 1, digits), ": '", quoted.text, "'", quoted.cut ? cut_mark : "",
                 " is not a number"};
    // Going on, the values of the triple begun that stood on an earlier line
    // are dropped with the bad word: said, as they were read, each group
    // with the line it stood on. (Those on the bad word's own line go with
    // the rest of that line.)
    if (style.keep_going && read != 0 && at[0] != lines) {
      for (int i = 0; i != read && at[i] != lines; ++i) {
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
    if (!said.say(said.context, line)) return ended(BatchEnd::write_error);
    if (!style.keep_going) return ended(BatchEnd::bad_input);
    // The rest of the line goes with the triple begun. Its line end is left
    // for the next scan, which counts a CR LF as one.
    int byte = in.get();
    while (byte >= 0 && byte != '\n' && byte != '\r') byte = in.get();
    if (byte < 0 && in.error() != 0) return ended(BatchEnd::read_error);
    in.unget();
  }
}

}  // namespace abceval
