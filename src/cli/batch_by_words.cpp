// The batch on the 64-bit builds: nearly every triple taken at once from
// the bytes already read (on x86-64 from one look at its line first), a
// block of them at a time, their rows made in the room the output gives
// for many and put together; any other triple read number by number.
#include "cli/batch_parts.hpp"

#if defined(ABCEVAL_BY_WORDS)

#if defined(ABCEVAL_BY_VECTORS)
#include "cli/digits_by_vectors.hpp"
#endif

namespace abceval {

namespace {

// The row of a triple, its values from their texts as written where
// `texts` holds them, the separators tabs.
[[gnu::always_inline]] inline std::size_t make_row(const std::int16_t* values, const ValueTexts* texts,
                                                   const Results& r, const BatchStyle& style, char* room) {
  constexpr std::string_view between = "\t";
  std::size_t n = 0;
  if (texts != nullptr && texts->line != nullptr) {
    // The line as it was written, in four stores, each word's blank then
    // made the separator.
    for (std::size_t i = 0; i != 4; ++i) store_word(room + 8 * i, load_word(texts->line + 8 * i));
    for (const unsigned at : texts->end) room[at] = between[0];
    n = texts->end[2] + 1;
  } else {
    for (int i = 0; i != 3; ++i) {
      if (texts != nullptr && texts->size[i] != 0) {
        // Its text as it was written, in one store.
        store_word(room + n, texts->bytes[i]);
        n += texts->size[i];
        put_separator(between, room, n);
      } else {
        put_value(values[i], between, room, n);
      }
    }
  }
#if defined(ABCEVAL_BY_VECTORS)
  // Three whole values, as nearly every row's are: their texts as fixed
  // writes them, the eight digits below 10^8 of two of them made at once.
  Whole whole[3];
  const bool whole_t1 = whole_value(r.t1, whole[0]);
  const bool whole_t2 = whole_value(r.t2, whole[1]);
  const bool whole_t = whole_value(r.t, whole[2]);
  if (style.decimals == Decimals::six && whole_t1 && whole_t2 && whole_t) {
    std::uint32_t high[3];
    std::uint64_t eight[3];
    for (int i = 0; i != 3; ++i) high[i] = whole[i].magnitude / 100'000'000u;
    const auto low = [&](int i) { return whole[i].magnitude - high[i] * 100'000'000u; };
    eight[0] = eight_digits(low(0));
    eight_digits_twice(low(1), low(2), eight[1], eight[2]);
    for (int i = 0; i != 3; ++i) {
      n += whole_text(whole[i], high[i], eight[i], room + n);
      put_separator(i == 2 ? style.line_end : between, room, n);
    }
    return n;
  }
#endif
  put_results(r, style.decimals, between, style.line_end, room, n);
  return n;
}

// Rows made in place, in the room `out.room` gives for many at once, held
// there and put together: when the room is used up, and before any read
// that may wait, any line that tells of bad input and the end.
class HeldRows {
 public:
  HeldRows(Rows out, const BatchStyle& style) : out_(out), style_(style) {}

  // A row, in the held room where `out` gives one, else put on its own;
  // false at a failed write.
  bool row(const std::int16_t* values, const ValueTexts* texts, const Results& results) {
    if (out_.room != nullptr && room_ - held_ < row_room) {
      if (!put()) return false;
      at_ = out_.room(out_.context, rows_held * row_room);
      room_ = at_ != nullptr ? rows_held * row_room : 0;
    }
    if (at_ != nullptr) {
      held_ += make_row(values, texts, results, style_, at_ + held_);
      return true;
    }
    char own[row_room];
    return out_.put(out_.context, {own, make_row(values, texts, results, style_, own)});
  }

  // Puts the rows held; false at a failed write.
  bool put() {
    const bool put = held_ == 0 || out_.put(out_.context, {at_, held_});
    at_ = nullptr;
    held_ = 0;
    room_ = 0;
    return put;
  }

 private:
  Rows out_;
  const BatchStyle& style_;
  char* at_ = nullptr;
  std::size_t held_ = 0;
  std::size_t room_ = 0;
};

// A block of triples, each stage's code a loop of its own.
constexpr int block = 16;

}  // namespace

BatchOutcome run_batch(ByteSource& in, Rows out, Said said, const BatchStyle& style) {
  BatchState state;
  HeldRows held(out, style);
  for (;;) {
    // The triples taken at once, then their results, then their rows. No
    // read comes between, so the texts' bytes stay where they were read.
    std::int16_t values[block][3];
    ValueTexts texts[block];
    int count = 0;
    for (; count != block; ++count) {
      Lines unused[3];
#if defined(ABCEVAL_BY_VECTORS)
      if (scan_triple_by_vectors(in, state.lines, values[count], unused, texts[count])) continue;
#endif
      if (!scan_triple(in, state.lines, values[count], unused, &texts[count])) break;
    }
    if (count != 0) {
      Results results[block];
      for (int i = 0; i != count; ++i) results[i] = evaluate(values[i][0], values[i][1], values[i][2]);
      for (int i = 0; i != count; ++i) {
        if (!held.row(values[i], &texts[i], results[i])) return batch_outcome(in, BatchEnd::write_error);
      }
      continue;
    }
    // Any other number by number, which may read or say a line: the rows
    // held are put first.
    if (!held.put()) return batch_outcome(in, BatchEnd::write_error);
    std::int16_t v[3] = {};
    BatchOutcome outcome;
    const Step step = read_triple(in, state, said, style, v, outcome);
    if (step == Step::ended) return outcome;
    if (step == Step::again) continue;
    if (!held.row(v, nullptr, evaluate(v[0], v[1], v[2]))) return batch_outcome(in, BatchEnd::write_error);
  }
}

}  // namespace abceval

#endif
